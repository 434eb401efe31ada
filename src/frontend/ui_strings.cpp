/*
 * Holds the window's wording in English and French and finds the text or counted phrase a caller
 * asks for. strings_for_language picks one UiStrings from a language id, and that object leads to
 * the rest: its own array has the main texts, its messages pointer the further tables. extra_text
 * and counted_text go through that pointer, and takes_singular reads the number rule from it, for
 * the command-line program's counts as well. The tables are constant data linked by pointers, so
 * nothing has to be set up before use.
 */
#include "frontend/ui_strings.h"

#include "frontend/messages.h"

namespace quorbel {

// The order is that of UiText. TEXT_SUMMARY takes its six texts in the order of CountedText, for
// example "3 ROMs found, 3 list entries (1 new, 0 removed, 2 kept), 0 rejected." The access keys
// marked here and in EXTRA_ENGLISH are all different, so a new control needs a letter that is
// still free in both.
const UiStrings UI_STRINGS_ENGLISH = {
    {
        u"Quorbel - build romList.lch",
        u"&Folder to scan (inside the folder of this program):",
        u"&Browse...",
        u"Include &sub-folders",
        u"&Check the 'AB' ROM signature",
        u"List each ROM under its 8.3 &initial too (like Vessort)",
        u"&Update the existing romList.lch (keep names, drop missing ROMs)",
        u"Update VRAX.FAV (fa&vourites)",
        u"&Preview only (write nothing)",
        u"&Generate romList.lch",
        u"Ready.",
        u"Scanning...",
        u"The folder must be inside the folder of this program (the romList paths are relative to "
        u"it).",
        u"Folder not found.",
        u"%ls, %ls (%ls, %ls, %ls), %ls.",
        u"Preview - nothing written.",
        u"romList.lch written.",
        u"VRAX.FAV: %ls, %ls.",
        u"Error",
        u"Choose the folder to scan",
    },
    &MESSAGES_ENGLISH};

// The access keys follow the French words: the folder label has D here and F in English. They must
// not clash with those in EXTRA_FRENCH.
const UiStrings UI_STRINGS_FRENCH = {
    {
        u"Quorbel - génère romList.lch",
        u"&Dossier à scanner (dans le dossier de ce programme) :",
        u"&Parcourir...",
        u"&Inclure les sous-dossiers",
        u"Vérifier la &signature ROM « AB »",
        u"&Lister aussi chaque ROM sous l'initiale du nom 8.3 (comme Vessort)",
        u"&Mettre à jour le romList.lch existant (garde les noms, retire les ROM absentes)",
        u"Mettre à jour VRAX.FAV (fa&voris)",
        u"&Aperçu seulement (n'écrit rien)",
        u"&Générer romList.lch",
        u"Prêt.",
        u"Analyse...",
        u"Le dossier doit se trouver dans le dossier de ce programme (les chemins du romList lui "
        u"sont "
        u"relatifs).",
        u"Dossier introuvable.",
        u"%ls, %ls (%ls, %ls, %ls), %ls.",
        u"Aperçu - rien n'a été écrit.",
        u"romList.lch écrit.",
        u"VRAX.FAV : %ls, %ls.",
        u"Erreur",
        u"Choisissez le dossier à scanner",
    },
    &MESSAGES_FRENCH};

// Ordered as ExtraText. The extern declarations in messages.h give these const arrays external
// linkage; without that include they would be private to this file and messages.cpp could not
// refer to them. The first text spells out the limits of 1023 and 511 bytes, so a change of those
// limits has to be made here and in the French table too.
const char16_t* const EXTRA_ENGLISH[EXTRA_TEXT_COUNT] = {
    u"The folder path is too long: the folder to scan may take at most 519 characters, the "
    u"folder of this program at most 1023 bytes in UTF-8, and the folder to scan at most 511 "
    u"bytes below it.",
    u"The folder of this program cannot be found out.",
    u"The window class cannot be registered.",
    u"The main window cannot be created.",
    u"This run would remove every line of romList.lch (%d in all), and the names typed into "
    u"it: no ROM of the old list is in the folder scanned.\r\n\r\nWrite the new list anyway?",
    u"Nothing written: romList.lch stays as it was.",
    u"VRAX.FAV not written: ",
    u"&Tidy the names of new ROMs",
    u"Lines of the old list kept as they were (their ROMs lie outside the folder scanned or could "
    u"not be read): %d.",
    u"Unknown argument: %ls\r\n\r\nquorbel.exe takes no argument (it opens its window), or "
    u"/dat FILE, a DAT file for its runs (given again for each one), and /go: one run with the "
    u"default options at once, its log saved as quorbel_gui.log in the folder of this program, "
    u"then the program ends.",
    u"The names typed into the list cannot be read from %ls (%ls): writing the new list "
    u"would lose them (an old list goes to romList.lch.bak, replacing the older copy).\r\n\r\n"
    u"Write the new list anyway?",
    u"Another run is writing this card: nothing written. Try again once it is over.",
    u"This run would remove %d lines of romList.lch, and the names typed into them, while %d "
    u"images or folders have no 8.3 name on this drive (see the log): their lines may be among "
    u"them.\r\n\r\n"
    u"Write the new list anyway?",
    u"&DAT files:",
    u"&Remember",
    u"Bro&wse...",
    u"Cl&ear",
    u"&Log:",
    u"Choose the DAT files that name the new ROMs",
    u"DAT files (*.dat, *.xml)",
    u"All files (*.*)",
    u"Too many DAT files chosen at once: their names do not fit. Choose fewer at a time.",
    u"/dat needs a file: quorbel.exe /dat FILE [/dat FILE]... [/go]",
    u"The DAT files remembered in %ls cannot be read (%ls): none is taken.",
    u"The DAT files cannot be remembered in %ls (%ls): nothing changed.",
    u"%ls cannot be removed: the DAT files stay remembered.",
};

// Each format must keep the kinds and order of the English values: EXTRA_CONFIRM_REMOVING_UNNAMED
// has the lines first and the images second, and two swapped "%d" would show wrong numbers without
// any error. The two browse buttons need different keys, P in UI_STRINGS_FRENCH and R here.
const char16_t* const EXTRA_FRENCH[EXTRA_TEXT_COUNT] = {
    u"Le chemin du dossier est trop long : le dossier à scanner peut compter au plus 519 "
    u"caractères, le dossier de ce programme au plus 1023 octets en UTF-8, et le dossier à "
    u"scanner au plus 511 octets en dessous.",
    u"Le dossier de ce programme est introuvable.",
    u"La classe de la fenêtre ne peut pas être enregistrée.",
    u"La fenêtre principale ne peut pas être créée.",
    u"Cette génération retirerait toutes les lignes de romList.lch (%d en tout), et les noms qui "
    u"y ont été saisis : aucune ROM de l'ancienne liste n'est dans le dossier analysé.\r\n\r\n"
    u"Écrire quand même la nouvelle liste ?",
    u"Rien n'a été écrit : romList.lch reste tel qu'il était.",
    u"VRAX.FAV non écrit : ",
    u"Ne&ttoyer les noms des nouvelles ROM",
    u"Lignes de l'ancienne liste conservées telles quelles (leurs ROM sont hors du dossier "
    u"analysé ou n'ont pas pu être lues) : %d.",
    u"Argument inconnu : %ls\r\n\r\nquorbel.exe ne prend aucun argument (il ouvre sa fenêtre), "
    u"ou /dat FICHIER, un fichier DAT pour ses générations (donné à nouveau pour chacun), et "
    u"/go : une génération avec les options par défaut, aussitôt, son journal enregistré dans "
    u"quorbel_gui.log dans le dossier de ce programme, puis le programme se termine.",
    u"Les noms saisis dans la liste ne peuvent pas être lus dans %ls (%ls) : écrire la "
    u"nouvelle liste les perdrait (une ancienne liste va dans romList.lch.bak, à la place de "
    u"la copie précédente).\r\n\r\nÉcrire quand même la nouvelle liste ?",
    u"Une autre génération écrit sur cette carte : rien n'a été écrit. Réessayez quand elle "
    u"sera terminée.",
    u"Cette génération retirerait %d lignes de romList.lch, et les noms qui y ont été saisis, "
    u"alors que %d ROM ou dossiers n'ont pas de nom 8.3 sur ce lecteur (voir le journal) : leurs "
    u"lignes "
    u"peuvent en faire partie.\r\n\r\nÉcrire quand même la nouvelle liste ?",
    u"&Fichiers DAT :",
    u"Mém&oriser",
    u"Pa&rcourir...",
    u"&Effacer",
    u"&Journal :",
    u"Choisissez les fichiers DAT qui nomment les nouvelles ROM",
    u"Fichiers DAT (*.dat, *.xml)",
    u"Tous les fichiers (*.*)",
    u"Trop de fichiers DAT choisis à la fois : leurs noms ne tiennent pas. Choisissez-en moins "
    u"à la fois.",
    u"/dat attend un fichier : quorbel.exe /dat FICHIER [/dat FICHIER]... [/go]",
    u"Les fichiers DAT mémorisés dans %ls ne peuvent pas être lus (%ls) : aucun n'est pris.",
    u"Les fichiers DAT ne peuvent pas être mémorisés dans %ls (%ls) : rien n'a changé.",
    u"%ls ne peut pas être supprimé : les fichiers DAT restent mémorisés.",
};

// Both fields are filled even where the word does not change, because counted_text uses the chosen
// one unchecked. "kept" and "removed" stand twice, for the list and for the favourites, since
// French needs another gender for each.
const CountedWords<char16_t> COUNTED_ENGLISH[COUNTED_TEXT_COUNT] = {
    {u"ROM found", u"ROMs found"},
    {u"list entry", u"list entries"},
    {u"new", u"new"},
    {u"removed", u"removed"},
    {u"kept", u"kept"},
    {u"rejected", u"rejected"},
    {u"kept", u"kept"},
    {u"removed", u"removed"},
    {u"named from DAT files", u"named from DAT files"},
    {u"kept with its file under another 8.3 name", u"kept with their files under other 8.3 names"},
};

// Apart from the two entries for the favourites, the words agree with "ROM" or "entrée", both
// feminine. "ROM" itself takes no plural s.
const CountedWords<char16_t> COUNTED_FRENCH[COUNTED_TEXT_COUNT] = {
    {u"ROM trouvée", u"ROM trouvées"},
    {u"entrée dans la liste", u"entrées dans la liste"},
    {u"nouvelle", u"nouvelles"},
    {u"retirée", u"retirées"},
    {u"conservée", u"conservées"},
    {u"rejetée", u"rejetées"},
    {u"conservé", u"conservés"},  // of the favourites, "favoris": masculine
    {u"retiré", u"retirés"},
    {u"nommée d'après les fichiers DAT", u"nommées d'après les fichiers DAT"},
    {u"conservée avec son fichier sous un autre nom 8.3",
     u"conservées avec leurs fichiers sous d'autres noms 8.3"},
};

// English has the singular for exactly 1, French for -1, 0 and 1. The range test needs no absolute
// value, which would overflow for the smallest long long.
bool takes_singular(const UiStrings& strings, long long count) {
  return strings.messages->zero_is_singular ? count > -2 && count < 2 : count == 1;
}

// The region in the high byte does not matter: 0x040C and 0x0C0C both leave 0x0C and give French,
// while 0x0409 leaves 0x09 and gives English. The table returned lives as long as the program.
const UiStrings& strings_for_language(std::uint16_t language_id) {
  constexpr std::uint16_t FRENCH = 0x0C;
  return (language_id & 0xFF) == FRENCH ? UI_STRINGS_FRENCH : UI_STRINGS_ENGLISH;
}

// The pointer leads into constant data, so it stays valid and is not to be freed.
const char16_t* extra_text(const UiStrings& strings, ExtraText which) {
  return strings.messages->extra[which];
}

// Does the work of counted_message in UTF-16: COUNTED_NEW with 0 gives "0 new" in English and "0
// nouvelle" in French, with 2 "2 new" and "2 nouvelles".
std::u16string counted_text(const UiStrings& strings, CountedText which, int count) {
  const CountedWords<char16_t>& words = strings.messages->counted[which];
  const std::string digits = std::to_string(count);
  // std::to_string yields digits and perhaps a minus sign, all ASCII, so each char widens to one
  // char16_t. The same copy would break UTF-8 text with accents.
  return std::u16string(digits.begin(), digits.end()) + u" " +
         (takes_singular(strings, count) ? words.one : words.many);
}

}  // namespace quorbel
