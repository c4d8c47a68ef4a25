// GetOpenFileName: the file picker as a dialog of the platform's own dialog manager, in
// the classic layout: the name box over the list of matching files on the left, the
// directory shown over the list of directories on the right, the filter's description
// below, OK and Cancel. What the picker does is in picker_model.cpp; this file shows
// the model and passes the user's actions to it.
#include <climits>
#include <cstring>
#include <string>

#include "platform/commdlg/file_picker.h"
#include "platform/commdlg/picker_model.h"
#include "platform/commdlg/picker_paths.h"
#include "platform/commdlg/shown_names.h"
#include "platform/kernel/resource_table.h"
#include "platform/win16.h"

namespace platform {
namespace {

constexpr DWORD kLabel = SS_LEFT;
constexpr const char* kTitleDefault = "Open";

// style, x, y, cx, cy, id, class, text
const DLGITEMTEMPLATE kPickerItems[] = {
    {kLabel, 6, 6, 120, 9, -1, "STATIC", "File &Name:"},
    {WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 120, 12, kPickerNameId, "EDIT", ""},
    {WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 6, 32, 120, 72, kPickerFilesId, "LISTBOX", ""},
    {kLabel, 134, 6, 120, 9, -1, "STATIC", "&Directories:"},
    // The directory shown as it is named: an "&" in it is no mnemonic.
    {kLabel | SS_NOPREFIX, 134, 18, 120, 9, kPickerDirectoryId, "STATIC", ""},
    {WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 134, 32, 120, 72, kPickerDirectoriesId, "LISTBOX", ""},
    // The program gives one filter, so the types are a line, not a list to choose from;
    // the label has no mnemonic, which would have nowhere to lead but on to OK.
    {kLabel, 6, 108, 120, 9, -1, "STATIC", "List Files of Type:"},
    {kLabel | SS_NOPREFIX, 6, 118, 248, 9, kPickerFilterId, "STATIC", ""},
    {BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 262, 16, 50, 14, IDOK, "BUTTON", "OK"},
    {BS_PUSHBUTTON | WS_TABSTOP, 262, 34, 50, 14, IDCANCEL, "BUTTON", "Cancel"},
};

const DLGTEMPLATE kPickerTemplate = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 20, 318, 132, kTitleDefault, kPickerItems,
    static_cast<int>(sizeof kPickerItems / sizeof kPickerItems[0]),
};

// One picker's request and model while its dialog is open. Pickers can nest (a
// picker's owner may itself be inside one), so each run saves the one it replaces.
struct PickerRun {
  OPENFILENAME* request;
  PickerModel model;
  std::string title;
  HWND dialog = 0;
};
PickerRun* current = nullptr;

// The description and pattern of the filter at nFilterIndex (1 when 0 or beyond).
void filterAt(const OPENFILENAME& request, std::string* description, std::string* pattern) {
  description->clear();
  pattern->clear();
  if (request.lpstrFilter == nullptr) return;
  const DWORD wanted = request.nFilterIndex == 0 ? 1 : request.nFilterIndex;
  const char* at = request.lpstrFilter;
  std::string firstDescription, firstPattern;
  for (DWORD index = 1; at[0] != '\0'; ++index) {
    const char* patternText = at + std::strlen(at) + 1;
    if (index == 1) {
      firstDescription = at;
      firstPattern = patternText;
    }
    if (index == wanted) {
      *description = at;
      *pattern = patternText;
      return;
    }
    at = patternText + std::strlen(patternText) + 1;
  }
  *description = firstDescription;
  *pattern = firstPattern;
}

// The directory of the last file chosen in a picker that may change the current
// directory (no OFN_NOCHANGEDIR): the next picker without a directory of its own opens
// there, as it would in that current directory. The process's working directory itself
// stays, so relative paths elsewhere in the program keep their meaning.
std::string& pickerDirectory() {
  static std::string directory;
  return directory;
}

PickerRequest modelRequest(const OPENFILENAME& request) {
  PickerRequest r;
  std::string description;
  filterAt(request, &description, &r.patterns);
  if (request.lpstrInitialDir != nullptr) r.initialDirectory = request.lpstrInitialDir;
  if (r.initialDirectory.empty()) r.initialDirectory = pickerDirectory();
  if (request.lpstrFile != nullptr) r.initialName = request.lpstrFile;
  r.pathMustExist = (request.Flags & OFN_PATHMUSTEXIST) != 0;
  r.fileMustExist = (request.Flags & OFN_FILEMUSTEXIST) != 0;
  return r;
}

// The lists show the names as text; the model keeps their bytes, found again by index.
void fillList(HWND dialog, int id, const std::vector<std::string>& items) {
  const HWND list = GetDlgItem(dialog, id);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendTextMessage(list, LB_ADDSTRING, 0, shownName(item).c_str());
}

// The directory as its line shows it: a path too long loses its first parts to "...",
// so the directory's own name stays in view.
std::string shownDirectory(HWND dialog, const std::string& directory) {
  RECT line;
  GetWindowRect(GetDlgItem(dialog, kPickerDirectoryId), &line);
  const int room = line.right - line.left;
  const HDC dc = GetDC(dialog);
  auto fits = [&](const std::string& text) {
    return static_cast<int>(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())) & 0xFFFF) <= room;
  };
  std::string shown = directory;
  std::size_t cut = 0;
  while (!fits(shown)) {
    cut = directory.find('/', cut + 1);
    if (cut == std::string::npos) break;  // the last part alone is too long: it is clipped
    shown = "..." + directory.substr(cut);
  }
  ReleaseDC(dialog, dc);
  return shown;
}

void showModel(HWND dialog, const PickerModel& model) {
  SetDlgItemText(dialog, kPickerDirectoryId,
                 shownDirectory(dialog, shownName(model.directory())).c_str());
  fillList(dialog, kPickerFilesId, model.listing().files);
  fillList(dialog, kPickerDirectoriesId, model.listing().directories);
}

// The name (its bytes) selected in the file or directory list; empty for none.
std::string listSelection(HWND dialog, int id) {
  const LRESULT index = SendMessage(GetDlgItem(dialog, id), LB_GETCURSEL, 0, 0);
  if (index == LB_ERR || index < 0) return "";
  const DirectoryListing& listing = current->model.listing();
  const std::vector<std::string>& names = id == kPickerFilesId ? listing.files : listing.directories;
  return static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)] : "";
}

std::string nameBoxText(HWND dialog) {
  std::string text(PATH_MAX + 1, '\0');
  GetDlgItemText(dialog, kPickerNameId, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

void showMessage(HWND dialog, const std::string& text) {
  MessageBox(dialog, text.c_str(), current->title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The chosen file into the caller's buffers. A path longer than the caller's buffer is
// refused with a message rather than cut into another path.
bool deliver(HWND dialog, const std::string& path) {
  OPENFILENAME& request = *current->request;
  if (request.lpstrFile == nullptr || path.size() + 1 > request.nMaxFile) {
    showMessage(dialog, path + "\nThis path is too long for the program (" +
                            std::to_string(request.nMaxFile) + " bytes at most).");
    return false;
  }
  std::memcpy(request.lpstrFile, path.c_str(), path.size() + 1);
  const std::size_t nameAt = path.rfind('/') + 1;
  const std::string name = path.substr(nameAt);
  request.nFileOffset = static_cast<UINT>(nameAt);
  const std::size_t dot = name.rfind('.');
  request.nFileExtension =
      static_cast<UINT>(dot == std::string::npos ? path.size() : nameAt + dot + 1);
  if (request.lpstrFileTitle != nullptr && request.nMaxFileTitle > 0) {
    if (name.size() + 1 <= request.nMaxFileTitle) {
      std::memcpy(request.lpstrFileTitle, name.c_str(), name.size() + 1);
    } else {
      request.lpstrFileTitle[0] = '\0';
    }
  }
  return true;
}

void onDirectoryChosen(HWND dialog) {
  PickerOutcome outcome = current->model.openDirectory(listSelection(dialog, kPickerDirectoriesId));
  if (outcome.kind == PickerOutcome::Kind::Message) {
    showMessage(dialog, outcome.message);
    return;
  }
  showModel(dialog, current->model);
}

// OK and Enter: with the directory list focused they open its selected directory (the
// name box keeps its text, as after a double click there), otherwise they confirm the
// name box.
void onOk(HWND dialog) {
  PickerModel& model = current->model;
  const HWND directories = GetDlgItem(dialog, kPickerDirectoriesId);
  if (GetFocus() == directories && !listSelection(dialog, kPickerDirectoriesId).empty()) {
    onDirectoryChosen(dialog);
    return;
  }
  // A name that led to a directory or a pattern gives way to the filter in the box.
  PickerOutcome outcome = model.confirm(nameBoxText(dialog));
  switch (outcome.kind) {
    case PickerOutcome::Kind::Chosen:
      if (deliver(dialog, outcome.path)) {
        if ((current->request->Flags & OFN_NOCHANGEDIR) == 0)
          pickerDirectory() = parentDirectory(outcome.path);
        EndDialog(dialog, 1);
      }
      return;
    case PickerOutcome::Kind::Message:
      showMessage(dialog, outcome.message);
      return;
    case PickerOutcome::Kind::Relisted:
      showModel(dialog, model);
      SetDlgItemText(dialog, kPickerNameId, model.patterns().c_str());
      return;
  }
}

BOOL pickerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      current->dialog = dialog;
      SetWindowText(dialog, current->title.c_str());
      std::string description, pattern;
      filterAt(*current->request, &description, &pattern);
      SetDlgItemText(dialog, kPickerFilterId, description.c_str());
      showModel(dialog, current->model);
      const std::string& start = current->model.startName();
      SetDlgItemText(dialog, kPickerNameId,
                     start.empty() ? current->model.patterns().c_str()
                                   : current->model.nameBoxTextFor(start).c_str());
      return TRUE;
    }
    case WM_CLOSE: PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); return TRUE;
    case WM_COMMAND: {
      const UINT code = HIWORD(lParam);
      switch (wParam) {
        case IDOK: onOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kPickerFilesId: {
          const std::string name = listSelection(dialog, kPickerFilesId);
          if (name.empty()) return TRUE;
          SetDlgItemText(dialog, kPickerNameId, current->model.nameBoxTextFor(name).c_str());
          if (code == LBN_DBLCLK) onOk(dialog);
          return TRUE;
        }
        case kPickerDirectoriesId:
          if (code == LBN_DBLCLK) onDirectoryChosen(dialog);
          return TRUE;
        default: return TRUE;
      }
    }
    default: return FALSE;
  }
}

constexpr const char* kPickerTemplateName = "#FILEOPEN";

}  // namespace

HWND openFilePicker() { return current != nullptr ? current->dialog : 0; }

}  // namespace platform

BOOL GetOpenFileName(OPENFILENAME* request) {
  using namespace platform;
  if (request == nullptr) return FALSE;
  addPlatformResource({"DIALOG", kPickerTemplateName,
                       reinterpret_cast<const std::uint8_t*>(&kPickerTemplate), sizeof kPickerTemplate});
  PickerRun run{request, PickerModel(modelRequest(*request)),
                request->lpstrTitle != nullptr && request->lpstrTitle[0] != '\0' ? request->lpstrTitle
                                                                                  : kTitleDefault};
  PickerRun* outer = current;
  current = &run;
  const int result = DialogBox(request->hInstance, kPickerTemplateName, request->hwndOwner, pickerProcedure);
  current = outer;
  return result == 1 ? TRUE : FALSE;
}
