/*
 * Runs the window in which the names of the launcher list are edited, a virtual list view over a
 * NamesTable. open_names_editor reads the list, builds the table and hands a heap-allocated
 * NamesEditor to the window; names_window_proc finds it again through GWLP_USERDATA and deletes it
 * on WM_NCDESTROY. on_command and on_notify change the table first and redraw afterwards, because
 * the list view asks for its text as it paints. save passes the typed names to import_typed_names
 * and then reads the list again. The owner stays disabled from the end of opening until
 * close_editor enables it.
 */
#include "window/names_window.h"

#include <commctrl.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "dat/dat_names.h"
#include "frontend/closing_lines.h"
#include "frontend/editor_texts.h"
#include "frontend/run_request.h"
#include "list_builder/build_failure.h"
#include "list_builder/tidy_name_rule.h"
#include "names/launcher_list.h"
#include "names/name_origins.h"
#include "names/names_import.h"
#include "window/dat_file_dialog.h"
#include "window/dialog_keys.h"
#include "window/names_table.h"
#include "window/names_window_layout.h"
#include "window/window_text.h"

namespace quorbel {

namespace {

constexpr wchar_t CLASS_NAME[] = L"QuorbelNames";
// Private to this window class: values from WM_APP up do not collide with system messages or those
// of the common controls.
constexpr UINT WM_SHOW_REFUSAL = WM_APP + 1;
// The controls' ids: 200 and up, in the order of NamesControl.
constexpr int FIRST_ID = 200;
// In pixels, indexed by NamesColumn and not by the place on screen, so the first width belongs to
// the name although COLUMN_ORDER shows that column fifth.
constexpr int COLUMN_WIDTHS[NAMES_COLUMN_COUNT] = {300, 60, 130, 230, 80, 240};
// The name is the list view's first column, the one edited in place, and is
// shown after the size.
constexpr int COLUMN_ORDER[NAMES_COLUMN_COUNT] = {COLUMN_SECTION, COLUMN_PATH, COLUMN_LONG_NAME,
                                                  COLUMN_SIZE,    COLUMN_NAME, COLUMN_PROPOSED};

// The offset keeps the controls clear of IDOK (1) and IDCANCEL (2), which arrive through the same
// WM_COMMAND. on_command takes it off again, so IDOK becomes -199 and matches no control.
int id_of(NamesControl control) { return FIRST_ID + control; }

// What the editor holds while it is open; the window owns it.
struct NamesEditor {
  NamesEditor(WindowState& s, HWND o, LauncherList l, NamesTable t)
      : state(s), owner(o), list(std::move(l)), table(std::move(t)) {}

  // A reference and not a copy: the WindowState has to outlive the editor, which still writes
  // names_window in it while being destroyed.
  WindowState& state;
  HWND owner = nullptr;
  HWND window = nullptr;
  // Indexed by NamesControl and filled by create_control; the entries are null until then.
  HWND controls[NAMES_CONTROL_COUNT] = {};
  LauncherList list;
  NamesTable table;
  bool reading = false;  // DAT files' images are read: the DAT button cancels
  bool cancel = false;
  HWND focus = nullptr;  // where the focus was when the editor was left
  // Why the name just typed was refused, shown once the list view is done
  // with its edit.
  std::u16string refusal;

  const wchar_t* text(EditorText which) const { return wide(editor_text(*state.strings, which)); }
  HWND control(NamesControl c) const { return controls[c]; }
};

void warn(HWND owner, const WindowState& state, const std::u16string& text) {
  MessageBoxW(owner, wide(text.c_str()), text_of(state, TEXT_ERROR), MB_OK | MB_ICONWARNING);
}

// Why the list cannot be opened, in the window's language.
std::u16string open_failure(const WindowState& state, const Status& status) {
  const UiStrings& strings = *state.strings;
  const std::u16string path = utf8_to_wide(status.path());
  char16_t text[1600];
  switch (status.fault()) {
    case Fault::not_found:
      format_wide_bounded(text, std::size(text), editor_text(strings, EDITOR_NO_LIST),
                          path.c_str());
      return text;
    case Fault::damaged:
      format_wide_bounded(text, std::size(text), editor_text(strings, EDITOR_DAMAGED_LIST),
                          path.c_str());
      return text;
    case Fault::unreadable: {
      const std::u16string why = utf8_to_wide(status_reason(status));
      format_wide_bounded(text, std::size(text), editor_text(strings, EDITOR_UNREADABLE_LIST),
                          path.c_str(), why.c_str());
      return text;
    }
    // Spelled out in place of a default, so that a compiler that warns of unhandled enumerators
    // points here when Fault grows.
    case Fault::none:
    case Fault::not_written:
    case Fault::too_many:
    case Fault::too_long:
    case Fault::outside:
    case Fault::busy:
    case Fault::refused:
    case Fault::bad_input:
    case Fault::cancelled:
      break;
  }
  const std::u16string why = utf8_to_wide(failure_text(status));
  format_wide_bounded(text, std::size(text), editor_text(strings, EDITOR_NOT_OPENED), why.c_str());
  return text;
}

// Why a name is refused, in the window's language.
std::u16string name_refusal(const NamesEditor& editor, const NameCheck& check,
                            std::u16string_view typed) {
  const UiStrings& strings = *editor.state.strings;
  char16_t text[600];
  switch (check.problem) {
    case NameProblem::none:
      return {};
    case NameProblem::empty:
      return editor_text(strings, EDITOR_NAME_EMPTY);
    case NameProblem::blank:
      return editor_text(strings, EDITOR_NAME_BLANK);
    case NameProblem::not_utf8:
      return editor_text(strings, EDITOR_NAME_UNREADABLE);
    case NameProblem::too_long:
      format_wide_bounded(text, std::size(text), editor_text(strings, EDITOR_NAME_TOO_LONG),
                          static_cast<int>(check.bytes), static_cast<int>(MAX_DISPLAY_NAME_BYTES));
      return text;
    case NameProblem::lacks_character: {
      char code[16];
      // At least four hex digits, as code points are usually written: 0xE9 gives U+00E9 and
      // 0x1F600 gives U+1F600.
      format_bounded(code, sizeof code, "U+%04X", static_cast<unsigned>(check.code_point));
      const std::u16string name(typed), point = utf8_to_wide(code),
                                        character = utf8_to_wide(check.character);
      // The arguments go in as name, code point, character, so the text of every language has to
      // take three strings in that order.
      format_wide_bounded(text, std::size(text), editor_text(strings, EDITOR_NAME_LACKS),
                          name.c_str(), point.c_str(), character.c_str());
      return text;
    }
  }
  return {};
}

// Null until WM_NCCREATE has stored the pointer and again once WM_NCDESTROY has cleared it.
NamesEditor* editor_of(HWND window) {
  return reinterpret_cast<NamesEditor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Shares the status line with show_status, so whichever is called last is what the user reads.
// save therefore ends with its own message and does not call this after it.
void show_counts(NamesEditor& editor) {
  char16_t text[200];
  format_wide_bounded(text, std::size(text), editor_text(*editor.state.strings, EDITOR_COUNTS),
                      static_cast<int>(editor.table.line_count()),
                      static_cast<int>(editor.table.shown_count()),
                      static_cast<int>(editor.table.typed_count()));
  SetWindowTextW(editor.control(NAMES_STATUS), wide(text));
}

void show_status(NamesEditor& editor, const std::u16string& text) {
  SetWindowTextW(editor.control(NAMES_STATUS), wide(text.c_str()));
}

// The rows shown again after the table changed their number or order.
void refresh_rows(NamesEditor& editor) {
  HWND list = editor.control(NAMES_LIST);
  // Index -1 means all rows. A virtual list view keeps its selection by row number, so after a
  // filter or sort the old selection would point at other lines.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  // With LVS_OWNERDATA the control stores no rows, just their number; the text of each is asked
  // for later through LVN_GETDISPINFOW.
  SendMessageW(list, LVM_SETITEMCOUNT, editor.table.shown_count(), 0);
  InvalidateRect(list, nullptr, FALSE);
}

// Gives row numbers as currently shown, in ascending order. They hold until the next filter, sort
// or reload, so callers use them at once.
std::vector<std::size_t> selected_rows(const NamesEditor& editor) {
  std::vector<std::size_t> rows;
  HWND list = editor.control(NAMES_LIST);
  // The search begins after the row it is given, so -1 starts it at the top; a result of -1 ends
  // the loop.
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED))
    rows.push_back(static_cast<std::size_t>(row));
  return rows;
}

// One bit for each ticked box: with region and version ticked the result is KEEP_REGION |
// KEEP_VERSION, and with none ticked it is 0.
unsigned kept_classes(const NamesEditor& editor) {
  unsigned keep = 0;
  const std::pair<NamesControl, unsigned> boxes[] = {{NAMES_KEEP_REGION, KEEP_REGION},
                                                     {NAMES_KEEP_LANGUAGE, KEEP_LANGUAGE},
                                                     {NAMES_KEEP_VERSION, KEEP_VERSION}};
  for (const auto& [box, bit] : boxes)
    if (SendMessageW(editor.control(box), BM_GETCHECK, 0, 0) == BST_CHECKED) keep |= bit;
  return keep;
}

void show_proposed(NamesEditor& editor, std::size_t proposed) {
  InvalidateRect(editor.control(NAMES_LIST), nullptr, FALSE);
  if (proposed == 0) {
    show_status(editor, editor_text(*editor.state.strings, EDITOR_NOTHING_PROPOSED));
    return;
  }
  char16_t text[300];
  format_wide_bounded(text, std::size(text), editor_text(*editor.state.strings, EDITOR_PROPOSED),
                      static_cast<int>(proposed));
  show_status(editor, text);
}

void begin_edit(NamesEditor& editor) {
  HWND list = editor.control(NAMES_LIST);
  // The focused row, not the selected ones: several rows can be selected but one label is edited.
  // No row has the focus in an empty list, and then nothing happens.
  const int row = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
  if (row < 0) return;
  // LVM_EDITLABEL needs the list view to have the keyboard focus already.
  SetFocus(list);
  ListView_EditLabel(list, row);
}

// Used both on opening and on reloading, so that the table is built from entries, lines, files and
// name sources in the same way each time.
NamesTable table_of(LauncherList& list) {
  const std::vector<LineFile> files = find_line_files(*list.folder, list.entries);
  return NamesTable(list.entries, list.lines, files,
                    name_sources(list.entries, files, list.record));
}

// Reads the list of the program folder again, or says why it cannot.
std::optional<Status> load_list(NamesEditor& editor) {
  Result<LauncherList> read =
      read_launcher_list(wide_to_utf8(utf16(editor.state.program_dir)), *editor.state.fs);
  if (!read) return read.status();
  editor.list = std::move(*read);
  // The lines read again keep the filter and the order they were shown in.
  const NamesColumn column = editor.table.sort_column();
  const bool descending = editor.table.descending();
  editor.table = table_of(editor.list);
  editor.table.set_filter(window_text(editor.control(NAMES_FILTER_BOX)));
  editor.table.sort_as(column, descending);
  return std::nullopt;
}

// Writes the typed names as names import does; false when nothing was saved.
bool save(NamesEditor& editor) {
  WindowState& state = editor.state;
  const std::vector<TypedName> names = editor.table.typed_names();
  // Nothing to write counts as success, so the log and the list on disk are left alone.
  if (names.empty()) return true;
  NamesImportReport report;
  NamesImportOptions options;
  // Captures options by reference, so the second call sees force once it is set. Each call clears
  // the log first, which leaves just the lines of the last attempt.
  const auto import = [&] {
    state.log.clear();
    return import_typed_names(
        wide_to_utf8(utf16(state.program_dir)), names, options,
        [&state](const LogLine& line) { on_log_line(state, line); }, report, *state.fs);
  };
  Status result = import();
  // Names that cannot be read would be lost: the run's question, No by default.
  if (result.sub_fault() == SubFault::names_unreadable) {
    if (!confirm_losing_names(state, editor.window, result.path(), status_reason(result))) {
      append_log_line(state, wide(extra_text(*state.strings, EXTRA_OLD_LIST_KEPT)));
      state.log.show_all();
      return false;
    }
    // Reached after the user has agreed to lose the unreadable names; without force the import
    // would stop at the same fault again.
    options.force = true;
    result = import();
  }
  if (!result) {
    state.log.show_all();
    std::u16string why = result.fault() == Fault::busy
                             ? std::u16string(extra_text(*state.strings, EXTRA_CARD_BUSY))
                             : utf8_to_wide(failure_text(result));
    // For bad input the first error in the report says more than the general text, so it takes its
    // place.
    if (result.fault() == Fault::bad_input && !report.errors.empty())
      why = utf8_to_wide(report.errors.front().text);
    char16_t text[1600];
    format_wide_bounded(text, std::size(text), editor_text(*state.strings, EDITOR_NOT_SAVED),
                        why.c_str());
    // The reason goes to the log as well as the message box, so that it can still be read after
    // the box is closed.
    append_log_line(state, wide(text));
    state.log.show_all();
    warn(editor.window, state, text);
    return false;
  }
  for (const NameChange& change : report.changes) {
    const std::u16string path = utf8_to_wide(change.path), old_name = utf8_to_wide(change.old_name),
                         new_name = utf8_to_wide(change.new_name);
    char16_t line[400];
    format_wide_bounded(line, std::size(line), editor_text(*state.strings, EDITOR_CHANGED),
                        path.c_str(), old_name.c_str(), new_name.c_str());
    append_log_line(state, wide(line));
  }
  if (report.list.fav_written)
    append_log_line(state, wide(favourites_line(*state.strings, report.list).c_str()));
  append_log_line(state, text_of(state, TEXT_LIST_WRITTEN));
  state.log.show_all();

  // The lines as written: a new name may have moved them to another section.
  if (const std::optional<Status> failed = load_list(editor)) {
    warn(editor.window, state, open_failure(state, *failed));
    // Still true, because the names are already written at this point and only reading them back
    // failed. A caller that is closing the editor may go on.
    return true;
  }
  refresh_rows(editor);
  char16_t text[200];
  format_wide_bounded(text, std::size(text), editor_text(*state.strings, EDITOR_SAVED),
                      static_cast<int>(report.changed));
  show_status(editor, text);
  return true;
}

// Asks about unsaved names before closing. Yes closes only if save succeeds, No closes and drops
// the names, Cancel keeps the editor open. After DestroyWindow the editor has been deleted, so
// callers must not use it once this returns.
void close_editor(NamesEditor& editor) {
  // propose_dat_titles is still on the stack and uses the editor, so closing now would delete it
  // underneath that call. The request just cancels the reading, and the window stays open until it
  // is closed again.
  if (editor.reading) {
    editor.cancel = true;
    return;
  }
  if (const std::size_t typed = editor.table.typed_count(); typed > 0) {
    char16_t text[400];
    format_wide_bounded(text, std::size(text),
                        editor_text(*editor.state.strings, EDITOR_CONFIRM_CLOSE),
                        static_cast<int>(typed));
    const int answer = MessageBoxW(editor.window, wide(text), editor.text(EDITOR_TITLE),
                                   MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL || (answer == IDYES && !save(editor))) return;
  }
  // The owner first, so that it is the one activated when the editor goes.
  EnableWindow(editor.owner, TRUE);
  DestroyWindow(editor.window);
}

// Every control but the DAT button, which cancels while the images are read.
void enable_controls(NamesEditor& editor, bool enabled) {
  for (int c = 0; c < NAMES_CONTROL_COUNT; ++c)
    if (c != NAMES_DAT) EnableWindow(editor.controls[c], enabled);
  // The same button starts and stops the reading, so its caption changes with its role.
  SetWindowTextW(editor.control(NAMES_DAT), editor.text(enabled ? EDITOR_DAT : EDITOR_CANCEL));
}

// Can be entered again while it runs: the progress callback pumps messages, and a click on the DAT
// button then lands here. That inner call sets cancel and returns, and the outer one sees the flag
// in its callback.
void propose_dat_titles(NamesEditor& editor) {
  if (editor.reading) {
    editor.cancel = true;
    return;
  }
  const std::vector<std::string> paths =
      choose_dat_files(editor.window, *editor.state.strings, editor.text(EDITOR_DAT_DIALOG_TITLE),
                       utf16(editor.state.program_dir));
  // No file was chosen, so there is nothing to report.
  if (paths.empty()) return;
  const Result<DatNames> loaded = load_dat_files(paths, *editor.state.fs);
  if (!loaded) {
    warn(editor.window, editor.state, utf8_to_wide(dat_file_problem(loaded.status())));
    return;
  }
  const DatNames& dats = *loaded;
  // Worked out before messages are pumped, so the targets are those of the selection at the time
  // of the click.
  const std::vector<bool> targets = editor.table.proposal_targets(selected_rows(editor));
  // Has to be set before the first pump_messages, since it is what makes a click on the button or
  // a close turn into a cancel.
  editor.reading = true;
  editor.cancel = false;
  enable_controls(editor, false);
  const std::size_t proposed = editor.table.propose_dat_titles(
      targets, dats, *editor.list.folder, [&editor](std::size_t done, std::size_t total) {
        char16_t text[200];
        format_wide_bounded(text, std::size(text),
                            editor_text(*editor.state.strings, EDITOR_READING),
                            static_cast<int>(done), static_cast<int>(total));
        show_status(editor, text);
        // The reading runs on the window's own thread. Without this the progress text would not be
        // painted and a click on Cancel would not arrive.
        pump_messages(editor.state);
        // False asks the table to stop; the flag may have been set by the messages just pumped.
        return !editor.cancel;
      });
  editor.reading = false;
  enable_controls(editor, true);
  if (editor.cancel) {
    InvalidateRect(editor.control(NAMES_LIST), nullptr, FALSE);
    show_status(editor, editor_text(*editor.state.strings, EDITOR_CANCELLED));
    return;
  }
  show_proposed(editor, proposed);
}

// Handles the controls by their NamesControl value, then the ids IDOK and IDCANCEL, which match no
// case.
void on_command(NamesEditor& editor, int id, int code) {
  switch (id - FIRST_ID) {
    case NAMES_FILTER_BOX:
      if (code == EN_CHANGE) {
        editor.table.set_filter(window_text(editor.control(NAMES_FILTER_BOX)));
        // A new filter changes how many rows there are, so the control needs the new count and not
        // just a repaint.
        refresh_rows(editor);
        show_counts(editor);
      }
      return;
    case NAMES_TIDY:
      show_proposed(
          editor, editor.table.propose_tidy_names(
                      editor.table.proposal_targets(selected_rows(editor)), kept_classes(editor)));
      return;
    case NAMES_DAT:
      propose_dat_titles(editor);
      return;
    case NAMES_ACCEPT_SELECTED:
    case NAMES_ACCEPT_ALL: {
      const std::vector<std::size_t> rows = selected_rows(editor);
      // Accept selected with no row selected takes none.
      if (id - FIRST_ID == NAMES_ACCEPT_SELECTED && rows.empty()) return;
      // An empty span stands for all proposals. That is why Accept selected has to return above
      // when no row is selected: it would otherwise accept everything.
      editor.table.accept_proposals(id - FIRST_ID == NAMES_ACCEPT_ALL
                                        ? std::span<const std::size_t>()
                                        : std::span<const std::size_t>(rows));
      InvalidateRect(editor.control(NAMES_LIST), nullptr, FALSE);
      show_counts(editor);
      return;
    }
    case NAMES_DISCARD:
      editor.table.discard_proposals();
      InvalidateRect(editor.control(NAMES_LIST), nullptr, FALSE);
      show_counts(editor);
      return;
    case NAMES_SAVE:
      save(editor);
      return;
    case NAMES_CLOSE:
      close_editor(editor);
      return;
    default:
      break;
  }
  // Enter and Escape, as the dialog keys give them.
  if (id == IDOK && GetFocus() == editor.control(NAMES_LIST)) begin_edit(editor);
  // Last in the function on purpose, as closing may delete the editor.
  if (id == IDCANCEL) close_editor(editor);
}

// What the return value means depends on the notification: draw flags for NM_CUSTOMDRAW, whether
// to keep the edit for LVN_ENDLABELEDITW.
LRESULT on_notify(NamesEditor& editor, NMHDR& header) {
  if (header.hwndFrom != editor.control(NAMES_LIST)) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      // The cast turns a negative item into a very large number, so one comparison rejects both
      // ends of the range. A positive cchTextMax is needed for the subtraction below.
      if ((item.mask & LVIF_TEXT) == 0 || item.cchTextMax <= 0 ||
          static_cast<std::size_t>(item.iItem) >= editor.table.shown_count())
        return 0;
      const std::u16string text = editor.table.text(static_cast<std::size_t>(item.iItem),
                                                    static_cast<NamesColumn>(item.iSubItem));
      // cchTextMax counts the terminator: with room for 260 units at most 259 are copied, and the
      // zero goes to index 259 at the latest. copy itself writes no terminator.
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
      text.copy(reinterpret_cast<char16_t*>(item.pszText), n);
      item.pszText[n] = L'\0';
      return 0;
    }
    case LVN_COLUMNCLICK:
      editor.table.sort_by(
          static_cast<NamesColumn>(reinterpret_cast<NMLISTVIEW&>(header).iSubItem));
      refresh_rows(editor);
      return 0;
    case LVN_KEYDOWN:
      if (reinterpret_cast<NMLVKEYDOWN&>(header).wVKey == VK_F2) begin_edit(editor);
      return 0;
    case NM_DBLCLK:
      if (reinterpret_cast<NMITEMACTIVATE&>(header).iItem >= 0) begin_edit(editor);
      return 0;
    case LVN_BEGINLABELEDITW: {
      // The name as it is, not as the row shows its control characters.
      const int row = reinterpret_cast<NMLVDISPINFOW&>(header).item.iItem;
      if (HWND edit = ListView_GetEditControl(editor.control(NAMES_LIST)))
        SetWindowTextW(edit,
                       wide(editor.table.name_to_edit(static_cast<std::size_t>(row)).c_str()));
      // FALSE lets the edit begin; TRUE would cancel it.
      return FALSE;
    }
    case LVN_ENDLABELEDITW: {
      const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if (item.pszText == nullptr) return FALSE;  // Escape
      const std::u16string typed = utf16(item.pszText);
      const NameCheck check = editor.table.type_name(static_cast<std::size_t>(item.iItem), typed);
      if (check.problem != NameProblem::none) {
        editor.refusal = name_refusal(editor, check, typed);
        // Posted and not sent: a message box opened here would run its own message loop while the
        // list view is still ending the edit.
        PostMessageW(editor.window, WM_SHOW_REFUSAL, 0, 0);
      }
      InvalidateRect(editor.control(NAMES_LIST), nullptr, FALSE);
      show_counts(editor);
      // The row's text comes from the table, never from the list view.
      return FALSE;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
      // Asks for a notification per row; without this answer the item stage below would not be
      // reached.
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
          draw.nmcd.dwItemSpec < editor.table.shown_count() &&
          editor.table.is_typed(draw.nmcd.dwItemSpec)) {
        // Typed and not saved: marked as the one change the list does not hold yet.
        draw.clrText = RGB(0, 0, 160);
        draw.clrTextBk = RGB(255, 244, 190);
        // Tells the list view that the colours in the structure were changed and are to be used
        // for this row.
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

// Relies on the boxes of the layout being in the order of NamesControl, like the controls array.
void layout(NamesEditor& editor, unsigned width, unsigned height) {
  const NamesLayout l = names_layout_for_client(width, height);
  for (int c = 0; c < NAMES_CONTROL_COUNT; ++c)
    MoveWindow(editor.controls[c], l.box[c].x, l.box[c].y, l.box[c].width, l.box[c].height, TRUE);
}

LRESULT CALLBACK names_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer passed to CreateWindowExW is stored here. The message then goes on to
  // DefWindowProcW through the default case, whose TRUE lets creation continue.
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  NamesEditor* editor = editor_of(window);
  // Some messages, such as the first WM_GETMINMAXINFO, come before WM_NCCREATE and find no editor
  // yet.
  if (editor == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_SIZE:
      layout(*editor, LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_GETMINMAXINFO: {
      // The minimum is given for the client area, while Windows wants the outer size.
      // AdjustWindowRect moves left and top below zero, hence the differences: with borders of 8
      // pixels, left is -8 and the outer width is the minimum plus 16.
      RECT frame = {0, 0, NAMES_MIN_WIDTH, NAMES_MIN_HEIGHT};
      AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return 0;
    }
    case WM_COMMAND:
      on_command(*editor, LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      return on_notify(*editor, *reinterpret_cast<NMHDR*>(lparam));
    case WM_CLOSE:
      close_editor(*editor);
      return 0;
    case WM_NEXTDLGCTL:
      focus_next_control(window, wparam, lparam);
      return 0;
    case WM_SHOW_REFUSAL:
      warn(window, editor->state, editor->refusal);
      return 0;
    case WM_ACTIVATE:
      // Back in the editor, the focus is where it was left.
      if (LOWORD(wparam) == WA_INACTIVE) {
        editor->focus = GetFocus();
      } else {
        SetFocus(editor->focus != nullptr ? editor->focus : editor->control(NAMES_LIST));
      }
      // Does not go on to DefWindowProcW, which would give the focus to the window itself and undo
      // the choice made above.
      return 0;
    case WM_NCDESTROY:
      // The last message a window gets. Clearing names_window lets open_names_editor make a new
      // editor, and clearing the user data before the delete means that a stray later message
      // would find null and not a dead pointer.
      editor->state.names_window = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete editor;
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool register_class(HINSTANCE instance) {
  WNDCLASSW existing;
  // The class stays registered after its window is gone, and registering the same name twice
  // fails, so a second opening stops here.
  if (GetClassInfoW(instance, CLASS_NAME, &existing)) return true;
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = names_window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows accepts a system colour number plus one in place of a brush handle.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = CLASS_NAME;
  return RegisterClassW(&window_class) != 0;
}

// Needs editor.window to be set, as it is the parent. The position and size are placeholders until
// layout moves the control, and the menu argument carries the id of a child window.
HWND create_control(NamesEditor& editor, NamesControl which, const wchar_t* class_name,
                    const wchar_t* text, DWORD style, HINSTANCE instance) {
  HWND control = CreateWindowExW(
      0, class_name, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, editor.window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_of(which))), instance, nullptr);
  // Without this the control would draw in the old system font.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               TRUE);
  editor.controls[which] = control;
  return control;
}

// The order of creation is also the z-order of the children, which the dialog functions of Windows
// follow for the Tab key. Moving a call here may change where Tab goes.
void create_controls(NamesEditor& editor, HINSTANCE instance) {
  create_control(editor, NAMES_FILTER_LABEL, L"STATIC", editor.text(EDITOR_FILTER_LABEL), 0,
                 instance);
  create_control(editor, NAMES_FILTER_BOX, L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                 instance);
  create_control(editor, NAMES_LINES_LABEL, L"STATIC", editor.text(EDITOR_LINES_LABEL), 0,
                 instance);
  // LVS_OWNERDATA makes the list virtual, LVS_EDITLABELS allows editing in place, and
  // LVS_SHOWSELALWAYS keeps the selection visible while a button has the focus.
  HWND list = create_control(
      editor, NAMES_LIST, WC_LISTVIEWW, L"",
      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
      instance);
  ListView_SetExtendedListViewStyle(
      list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
  // Inserted in the order of NamesColumn, so that a column's index equals its enumerator.
  // on_notify depends on this when it casts iSubItem.
  for (int c = 0; c < NAMES_COLUMN_COUNT; ++c) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = c == COLUMN_SIZE ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = COLUMN_WIDTHS[c];
    column.iSubItem = c;
    // The captions have to follow EDITOR_COLUMN_NAME in the order of NamesColumn. The cast is
    // there because the structure wants a non-const pointer, though inserting a column just reads
    // the text.
    column.pszText =
        const_cast<wchar_t*>(editor.text(static_cast<EditorText>(EDITOR_COLUMN_NAME + c)));
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  // Changes the order on screen and not the indexes, and has to come after the loop because it
  // names columns that must already exist.
  SendMessageW(list, LVM_SETCOLUMNORDERARRAY, NAMES_COLUMN_COUNT,
               reinterpret_cast<LPARAM>(COLUMN_ORDER));
  create_control(editor, NAMES_TIDY, L"BUTTON", editor.text(EDITOR_TIDY), WS_TABSTOP, instance);
  // The three boxes and their texts have to be consecutive and in the same order in NamesControl
  // and EditorText.
  for (int k = 0; k < 3; ++k)
    create_control(editor, static_cast<NamesControl>(NAMES_KEEP_REGION + k), L"BUTTON",
                   editor.text(static_cast<EditorText>(EDITOR_KEEP_REGION + k)),
                   WS_TABSTOP | BS_AUTOCHECKBOX, instance);
  const std::pair<NamesControl, EditorText> buttons[] = {
      {NAMES_DAT, EDITOR_DAT},
      {NAMES_ACCEPT_SELECTED, EDITOR_ACCEPT_SELECTED},
      {NAMES_ACCEPT_ALL, EDITOR_ACCEPT_ALL},
      {NAMES_DISCARD, EDITOR_DISCARD},
      {NAMES_SAVE, EDITOR_SAVE},
      {NAMES_CLOSE, EDITOR_CLOSE}};
  for (const auto& [control, text] : buttons)
    create_control(editor, control, L"BUTTON", editor.text(text), WS_TABSTOP, instance);
  create_control(editor, NAMES_STATUS, L"STATIC", L"", 0, instance);
}

}  // namespace

// Opens at most one editor for a WindowState; a further call brings the open one to the front. A
// list that cannot be read is reported and no window is made.
void open_names_editor(WindowState& state, HWND owner) {
  if (state.names_window != nullptr) {
    SetForegroundWindow(state.names_window);
    return;
  }
  Result<LauncherList> read = read_launcher_list(wide_to_utf8(utf16(state.program_dir)), *state.fs);
  if (!read) {
    warn(owner, state, open_failure(state, read.status()));
    return;
  }
  // Built before the list is moved into the editor on the next line, since table_of reads its
  // entries and lines.
  NamesTable table = table_of(*read);
  auto editor = std::make_unique<NamesEditor>(state, owner, std::move(*read), std::move(table));
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  if (!register_class(instance)) return;
  HWND window = CreateWindowExW(0, CLASS_NAME, editor->text(EDITOR_TITLE),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                960, 600, owner, nullptr, instance, editor.get());
  if (window == nullptr) return;
  NamesEditor& opened = *editor.release();  // the window's from here on
  // The controls are created as children of this window, so the handle has to be stored before
  // create_controls runs.
  opened.window = window;
  state.names_window = window;
  create_controls(opened, instance);
  RECT client;
  // The controls did not exist yet when the window was created and sized, so the first layout is
  // done by hand. The client area starts at 0, 0, which makes right and bottom its width and
  // height.
  GetClientRect(window, &client);
  layout(opened, static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom));
  refresh_rows(opened);
  show_counts(opened);
  // Makes the editor modal to its owner. It comes after all the early returns, so a failed opening
  // leaves the owner usable.
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(opened.control(NAMES_LIST));
}

}  // namespace quorbel
