/*
 * Holds the command-line program's wording in English and French and turns an entry into finished
 * text. The caller's UiStrings chooses the language: message_text and counted_message both follow
 * its messages pointer to one table. message_text fills placeholders by position; counted_message
 * picks singular or plural through takes_singular, as the window's counted_text does, and its
 * result can serve as a value for message_text. The enums of messages.h index both tables, so
 * entries and enumerators must keep the same order.
 */
#include "frontend/messages.h"

#include "frontend/editor_texts.h"

namespace quorbel {

// Entries are positional: text[i] belongs to the MessageText of value i, and counted_messages
// works alike. Neighbouring literals without a comma join into one message, so a lost comma merges
// two messages and moves the later ones up by one. A missing last entry compiles and leaves a null
// pointer, which message_text must not meet. Fragments such as MESSAGE_LOOKED_FOR carry their own
// leading space or punctuation.
const Messages MESSAGES_ENGLISH = {
    false,
    EXTRA_ENGLISH,
    COUNTED_ENGLISH,
    EDITOR_ENGLISH,
    {
        " and ",
        "%s: not the program folder: it holds neither a ROMS folder nor romList.lch, and the "
        "folder above holds romList.lch; name the program folder with --root %s",
        "%s: no program folder here: this folder holds neither a ROMS folder nor romList.lch; "
        "name the program folder with --root DIR (or give the FOLDER to scan inside it)",
        " (looked for %s)",
        "%s: The folder must be inside the program folder, --root or else the current directory "
        "(%s): the romList paths are relative to it.",
        "%s: path too long (in UTF-8 at most %s bytes for the root and %s for the folder below it)",
        "too many entries: %s lines, the launcher's list holds at most %s",
        ", and the names typed into it; --force does it anyway",
        "; --force writes anyway",
        "%s read for the DATs",
        "A real run would end with exit code %s: %s.",
        "no romList.lch in %s",
        "cannot read %s",
        "cannot write %s",
        "%s: not a list file (damaged or foreign)",
        "the folder's path is too long: %s",
        "%s: %s - nothing written",
        "%s: %s in error - nothing written",
        "%s: %s - nothing written (--yes takes them as they are)",
        "%s the card's files",
        "%s changed by a spreadsheet program, not typed",
        ": a folder, not a names file",
        ": not a plain file",
        "%s to %s.",
        "No name changed - nothing written.",
        "The list does not show whether ROMs stand under their 8.3 initial too: laid out with "
        "those lines, as a run does (--short-initial or --no-short-initial to choose).",
        "The list does not show whether ROMs stand under their 8.3 initial too: laid out without "
        "those lines, as a run does (--short-initial or --no-short-initial to choose).",
    },
    {
        {"entry looked at", "entries looked at"},
        {"row", "rows"},
        {"row no longer matches", "rows no longer match"},
        {"name looks", "names look"},
        {"name changed", "names changed"},
        {"unchanged", "unchanged"},
        {"row not in the list", "rows not in the list"},
        {"row in error", "rows in error"},
        {"typed name kept", "typed names kept"},
        {"DAT name kept", "DAT names kept"},
        {"file not found", "files not found"},
        {"ROM written", "ROMs written"},
    },
};

// Each sentence must take its values in the English order, because they are filled in by position:
// MESSAGE_OUTSIDE_PROGRAM_DIR names the folder first and the program folder second in both
// languages.
const Messages MESSAGES_FRENCH = {
    true,
    EXTRA_FRENCH,
    COUNTED_FRENCH,
    EDITOR_FRENCH,
    {
        " et ",
        "%s : ce n'est pas le dossier du programme : il ne contient ni dossier ROMS ni "
        "romList.lch, et le dossier au-dessus contient romList.lch ; nommez le dossier du "
        "programme avec --root %s",
        "%s : pas de dossier du programme ici : ce dossier ne contient ni dossier ROMS ni "
        "romList.lch ; nommez le dossier du programme avec --root DOSSIER (ou donnez le DOSSIER "
        "à scanner qu'il contient)",
        " (cherché : %s)",
        "%s : Le dossier doit se trouver dans le dossier du programme, --root ou sinon le dossier "
        "courant (%s) : les chemins du romList lui sont relatifs.",
        "%s : chemin trop long (en UTF-8 au plus %s octets pour la racine et %s pour le dossier "
        "en dessous)",
        "trop d'entrées : %s lignes, la liste du lanceur en contient au plus %s",
        ", et les noms qui y ont été saisis ; --force le fait quand même",
        " ; --force écrit quand même",
        "%s lues pour les DAT",
        "Une vraie génération finirait avec le code de sortie %s : %s.",
        "pas de romList.lch dans %s",
        "impossible de lire %s",
        "impossible d'écrire %s",
        "%s : pas un fichier de liste (endommagé ou étranger)",
        "le chemin du dossier est trop long : %s",
        "%s : %s - rien n'a été écrit",
        "%s : %s en erreur - rien n'a été écrit",
        "%s : %s - rien n'a été écrit (--yes les prend tels quels)",
        "%s aux fichiers de la carte",
        "%s changé par un tableur, non saisi",
        " : un dossier, pas un fichier de noms",
        " : pas un fichier ordinaire",
        "%s dans %s.",
        "Aucun nom changé - rien n'a été écrit.",
        "La liste ne montre pas si les ROM figurent aussi sous l'initiale de leur nom 8.3 : "
        "disposée avec ces lignes, comme le fait une génération (--short-initial ou "
        "--no-short-initial pour choisir).",
        "La liste ne montre pas si les ROM figurent aussi sous l'initiale de leur nom 8.3 : "
        "disposée sans ces lignes, comme le fait une génération (--short-initial ou "
        "--no-short-initial pour choisir).",
    },
    {
        {"entrée examinée", "entrées examinées"},
        {"ligne", "lignes"},
        {"ligne ne correspond plus", "lignes ne correspondent plus"},
        {"nom semble", "noms semblent"},
        {"nom changé", "noms changés"},
        {"inchangé", "inchangés"},
        {"ligne absente de la liste", "lignes absentes de la liste"},
        {"ligne en erreur", "lignes en erreur"},
        {"nom saisi gardé", "noms saisis gardés"},
        {"nom de DAT gardé", "noms de DAT gardés"},
        {"fichier introuvable", "fichiers introuvables"},
        {"ROM écrite", "ROM écrites"},
    },
};

// Copies the format piece by piece, putting a value at each "%s". For MESSAGE_NO_LIST with "/card"
// the placeholder is found at 18: the 18 characters before it are copied, "/card" follows, and the
// search goes on from 20, the end. The enumerator indexes the table directly, so
// MESSAGE_TEXT_COUNT is no valid argument.
std::string message_text(const UiStrings& strings, MessageText which,
                         std::initializer_list<std::string_view> values) {
  const std::string_view format = strings.messages->text[which];
  std::string text;
  const std::string_view* value = values.begin();
  std::size_t from = 0;
  for (std::size_t at = format.find("%s"); at != std::string_view::npos;
       at = format.find("%s", from)) {
    text.append(format, from, at - from);
    // Too few values leave the remaining places empty; surplus values are ignored.
    if (value != values.end()) text += *value++;
    // The search runs over the format alone, so a "%s" inside a value stays as text.
    from = at + 2;
  }
  // format must be a string_view here: with a const char* the same call would append the first
  // from characters instead of the rest.
  text.append(format, from);
  return text;
}

// Joins the number to the words of its form: COUNTED_ROMS_WRITTEN with 0 gives "0 ROMs written" in
// English but "0 ROM écrite" in French.
std::string counted_message(const UiStrings& strings, CountedMessage which, long long count) {
  const CountedWords<char>& words = strings.messages->counted_messages[which];
  return std::to_string(count) + " " + (takes_singular(strings, count) ? words.one : words.many);
}

}  // namespace quorbel
