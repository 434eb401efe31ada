/*
 * Holds the texts of the names editor, one table for each language, and looks them up. A table is
 * indexed by EditorText, so the place of a text in its array is its only link to its name.
 * editor_text reaches the table through the Messages of the UiStrings passed in, so callers never
 * choose a language themselves. An entry added to the enum needs a text at the same place in both
 * tables.
 */
#include "frontend/editor_texts.h"

#include "frontend/messages.h"

namespace quorbel {

// The order is that of EditorText. A missing comma would join two neighbouring literals and move
// every later text up by one, leaving a null pointer at the end. The extern declaration in the
// header is what makes this const array visible to other sources. An "&" marks the access key, and
// the keys of the editor's controls must differ: "D&iscard" uses i because "&DAT" has d.
const char16_t* const EDITOR_ENGLISH[EDITOR_TEXT_COUNT] = {
    u"&Names...",
    u"Quorbel - names of romList.lch",
    u"&Filter (name, path or long name):",
    u"Lines (F2, Enter or a double click edits the &name; a header sorts by its column):",
    u"Name",
    u"Section",
    u"8.3 path",
    u"Long name",
    u"Size (KiB)",
    u"Proposed name",
    u"&Tidy names",
    u"keep &region",
    u"keep &language",
    u"keep &version",
    u"Names from &DAT files...",
    u"Accept s&elected",
    u"Accept &all",
    u"D&iscard proposals",
    u"&Save",
    u"&Close",
    u"Cancel",
    u"Lines: %d, shown: %d, names changed: %d.",
    u"Names proposed: %d. Accept them all, or some (select their rows), or discard them.",
    u"No name to propose.",
    u"Reading images: %d of %d...",
    u"Cancelled: no name proposed.",
    u"Choose DAT files",
    u"A name cannot be empty.",
    u"A name cannot be only spaces.",
    u"This name takes %d bytes in Windows-1252: a name may take at most %d.",
    u"\"%ls\" has a character that Windows-1252 lacks: %ls (%ls). The launcher cannot show it.",
    u"This name is not text that Windows-1252 can hold.",
    u"Names changed and not saved: %d.\r\n\r\nSave them before closing?",
    u"There is no romList.lch in %ls: run Generate first.",
    u"%ls is not a list file (damaged or foreign): nothing opened.",
    u"%ls cannot be read (%ls): nothing opened.",
    u"The list cannot be opened: %ls",
    u"%ls: \"%ls\" -> \"%ls\"",
    u"Names saved: %d.",
    u"Nothing saved: %ls",
};

// Each text takes the same conversions in the same order as its English one, since the caller
// passes the same arguments to either. Two literals without a comma between them are one entry.
// Access keys are chosen afresh: in "Fer&mer" the letters f, e and r already belong to the filter,
// the save button and the region box, which leaves m.
const char16_t* const EDITOR_FRENCH[EDITOR_TEXT_COUNT] = {
    u"&Noms...",
    u"Quorbel - noms de romList.lch",
    u"&Filtre (nom, chemin ou nom long) :",
    u"Lignes (F2, Entrée ou un double clic modifie le &nom ; un en-tête trie par sa colonne) :",
    u"Nom",
    u"Section",
    u"Chemin 8.3",
    u"Nom long",
    u"Taille (Kio)",
    u"Nom proposé",
    u"Ne&ttoyer les noms",
    u"garder la &région",
    u"garder la &langue",
    u"garder la &version",
    u"Noms des fichiers &DAT...",
    u"Accepter la &sélection",
    u"&Accepter tout",
    u"Écarter les &propositions",
    u"&Enregistrer",
    u"Fer&mer",
    u"Annuler",
    u"Lignes : %d, affichées : %d, noms modifiés : %d.",
    u"Noms proposés : %d. Acceptez-les tous, ou certains (sélectionnez leurs lignes), ou "
    u"écartez-les.",
    u"Aucun nom à proposer.",
    u"Lecture des images : %d sur %d...",
    u"Annulé : aucun nom proposé.",
    u"Choisissez les fichiers DAT",
    u"Un nom ne peut pas être vide.",
    u"Un nom ne peut pas être fait que d'espaces.",
    u"Ce nom occupe %d octets en Windows-1252 : un nom en occupe au plus %d.",
    u"« %ls » contient un caractère absent de Windows-1252 : %ls (%ls). Le lanceur ne peut pas "
    u"l'afficher.",
    u"Ce nom n'est pas un texte que Windows-1252 peut contenir.",
    u"Noms modifiés et non enregistrés : %d.\r\n\r\nLes enregistrer avant de fermer ?",
    u"Il n'y a pas de romList.lch dans %ls : lancez d'abord la génération.",
    u"%ls n'est pas un fichier de liste (endommagé ou étranger) : rien n'a été ouvert.",
    u"%ls ne peut pas être lu (%ls) : rien n'a été ouvert.",
    u"La liste ne peut pas être ouverte : %ls",
    u"%ls : « %ls » -> « %ls »",
    u"Noms enregistrés : %d.",
    u"Rien n'a été enregistré : %ls",
};

// There is no bounds check: which must be below EDITOR_TEXT_COUNT.
const char16_t* editor_text(const UiStrings& strings, EditorText which) {
  return strings.messages->editor[which];
}

}  // namespace quorbel
