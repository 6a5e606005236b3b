/*
 * Makes every decision of the window independently of how it is drawn: FormLogic reads and changes
 * the screen only through the FormView it was given, and its last methods pass the conversion's
 * requests for field texts, messages, questions and the busy state on to that view. Each side
 * keeps a Half with its drive, the drive table, the last good drive and the folder; SetFolder and
 * DriveChange change that state, then ShowFolders and ShowDrives rebuild the lists from it.
 * Form_Load must run first: it settles the pattern folder and puts both sides on the current
 * folder. MessageShown links a finished run to Picture1_MouseMove, which clears the message line
 * once.
 */
#include "app/form_logic.h"

#include <algorithm>

#include "coding/soil_tables.h"
#include "common/dest_path.h"
#include "common/text_file.h"
#include "convert/borehole_log.h"
#include "convert/pattern_folder_setting.h"
#include "convert/run.h"
#include "convert/survey_batch.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/text_util.h"

namespace m2v::app {
namespace {

// The run's advice on new names that may be other spellings of known ones, one a line;
// empty when it has none or did not complete.
std::u16string VariantAdvice(const convert::RunResult& result) {
  std::u16string advice;
  // The names learned by a run that did not complete are not offered.
  if (result.outcome != convert::RunOutcome::kCompleted) return advice;
  for (const coding::LearnedSoilName& name : result.learned) {
    // Only names that resemble a known one give advice.
    if (!name.similar) continue;
    if (!advice.empty()) advice += u"\n";
    advice += coding::VariantNameMessage(name.name, *name.similar, name.code, /*forecast=*/false);
  }
  return advice;
}

// Upper-cases ASCII a to z and the fullwidth letters, so 'b' becomes 'B'; every other unit stays
// as it is.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if (c >= u'ａ' && c <= u'ｚ') return static_cast<char16_t>(c - u'ａ' + u'Ａ');
  return c;
}

// True only for a bare drive such as "D:", without "\".
bool IsDriveAlone(std::u16string_view path) { return path.size() == 2 && path[1] == u':'; }

// "D:\A\" -> "D:\A"; a root keeps its "\".
std::u16string WithoutTrailingSeparator(std::u16string path) {
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  return path;
}

// Adds "\" only when the folder lacks one: "D:\" and "A" give "D:\A", "D:\X" and "A" give
// "D:\X\A".
std::u16string Child(const std::u16string& folder, std::u16string_view name) {
  std::u16string path = folder;
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path += name;
}

std::u16string DriveName(char16_t letter) { return {letter, u':'}; }

}  // namespace

// Stable, so names equal apart from case keep the order they were given in.
std::vector<std::u16string> SortedCaseBlind(std::vector<std::u16string> names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::u16string& a, const std::u16string& b) {
                     return std::lexicographical_compare(
                         a.begin(), a.end(), b.begin(), b.end(),
                         [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); });
                   });
  return names;
}

// A "*" records where it stood and at which name position it began; on a mismatch it takes one
// more character and matching resumes after it. "ab.c" against "*.c": the star grows over "a" and
// "b", then "." and "c" match and the pattern is used up.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
  // Backtracking to the last "*" is enough for patterns of "*" and "?".
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = std::u16string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Trailing stars match nothing, so "abc" matches "abc*".
  return p == pattern.size();
}

// The sample tables beside the program or under its share folder, the first found; empty when
// program is empty or neither exists.
std::u16string InstalledSamplePatternFolder(const std::u16string& program) {
  if (program.empty()) return {};
  for (const std::u16string& folder :
       {program + u"\\samples\\PATDAT", program + u"\\..\\share\\mirta2vesk\\samples\\PATDAT"}) {
    if (platform::FolderExists(folder)) return platform::FullPath(folder);
  }
  return {};
}

FormLogic::FormLogic(FormView& view, std::u16string sample_pattern_folder)
    : view_(view), sample_pattern_folder_(std::move(sample_pattern_folder)) {}

bool FormLogic::Form_Load() {
  view_.CentreOnScreen();
  // A setting without its final "\" names the same folder: the run takes it so, and so does
  // the window.
  PatternFolder = convert::PatternFolderFrom(convert::ReadPatternFolder());
  // Setup runs only when the folder named by the setting is missing; otherwise the setting is used
  // unchanged.
  if (!convert::PatternFolderExists(PatternFolder)) {
    view_.ShowBox({.text = convert::kNoPatternFolderMessage});
    if (!SetUpPatternFolder()) return false;
  }
  MessageShown = 0;
  // Both halves start on the current folder of the current drive.
  for (const Side side : {Side::kSource, Side::kDestination}) {
    Half& h = half(side);
    h.drive = platform::CurrentDrive();
    h.folder = platform::CurrentFolder(h.drive);
    // The drive is set before RereadDrives so that it stays in the table.
    RereadDrives(side);
    ShowFolders(side);
  }
  // DriveChange sets last_drive, which PutBackDrive relies on, and makes the drive current.
  DriveChange(Side::kSource);
  DriveChange(Side::kDestination);
  view_.SetSourceText(source_.folder);
  view_.SetDestinationText(destination_.folder);
  // Called directly because SetFolder calls it only when the folder changed, which at start-up it
  // may not have.
  Dir1_Change();
  return true;
}

// The first start: a folder picked, the sample's tables copied into it when it has none and
// the person wants them, the setting written where the program will read it.
bool FormLogic::SetUpPatternFolder() {
  if (!view_.ShowBox(
          {.text = kSetPatternFolderQuestion, .icon = BoxIcon::kQuestion, .yes_no = true})) {
    return false;
  }
  const std::optional<std::u16string> picked = view_.PickFolder(kPickPatternFolderTitle);
  // A cancelled picker ends the setup.
  if (!picked) return false;
  const std::u16string folder = convert::PatternFolderFrom(*picked);
  // The copy is offered only when a sample exists and the picked folder lacks the soil table; a No
  // just skips it, while a failed copy ends the setup.
  if (!sample_pattern_folder_.empty() && !platform::EntryExists(folder + coding::kSoilTable) &&
      view_.ShowBox({.text = kCopySampleQuestion, .icon = BoxIcon::kQuestion, .yes_no = true}) &&
      !CopySamplePatternFolder(folder)) {
    return false;
  }
  try {
    convert::WritePatternFolder(folder);
  } catch (const text::Failure& failure) {
    view_.ShowBox({.text = std::u16string(kCannotSetMessage) + u"\n" + failure.message(),
                   .icon = BoxIcon::kCritical});
    return false;
  }
  // Read back rather than trusting folder, so start-up goes on only if the written setting names
  // an existing folder.
  PatternFolder = convert::PatternFolderFrom(convert::ReadPatternFolder());
  return convert::PatternFolderExists(PatternFolder);
}

// The sample's files, each written only where the folder has none of that name: the sample
// is a start, never a replacement of a user's tables.
bool FormLogic::CopySamplePatternFolder(const std::u16string& folder) {
  for (const std::u16string& name : platform::ListFiles(sample_pattern_folder_)) {
    const std::u16string target = folder + name;
    if (platform::EntryExists(target)) continue;
    try {
      const std::string bytes = common::ReadFileBytes(sample_pattern_folder_ + u"\\" + name);
      if (!platform::WriteReplacing(target, target + u".tmp", bytes, true)) {
        // A failed write becomes a Failure with the system's error text, caught below like a
        // failed read.
        throw text::Failure(target + u"\n" + platform::LastErrorText());
      }
    } catch (const text::Failure& failure) {
      view_.ShowBox({.text = std::u16string(kCannotSetMessage) + u"\n" + failure.message(),
                     .icon = BoxIcon::kCritical});
      // The first failure stops the copy; files already written stay.
      return false;
    }
  }
  return true;
}

// Only the first two units are read, so "d:" and "D:\" both work; the letter is upper-cased, and
// the current drive or one missing from the table is ignored.
void FormLogic::ChooseDrive(Side side, std::u16string_view drive) {
  if (drive.size() < 2 || drive[1] != u':') return;
  Half& h = half(side);
  const char16_t letter = FoldCase(drive[0]);
  if (letter == h.drive || std::find(h.drives.begin(), h.drives.end(), letter) == h.drives.end()) {
    return;
  }
  h.drive = letter;
  DriveChange(side);
}

void FormLogic::RereadDrives(Side side) {
  Half& h = half(side);
  h.drives = platform::Drives();
  // The drive shown stays even when it has left the table, until another is chosen.
  if (h.drive != 0 && std::find(h.drives.begin(), h.drives.end(), h.drive) == h.drives.end()) {
    h.drives.push_back(h.drive);
    std::sort(h.drives.begin(), h.drives.end());
  }
  ShowDrives(side);
}

// Example: a drive whose folder cannot be opened makes SetFolder fail; PutBackDrive then sets
// drive back to last_drive and runs DriveChange for it, and this call goes on, setting last_drive
// to that same good drive.
void FormLogic::DriveChange(Side side) {
  // A step that fails puts the list back on the last good drive, which runs this handler
  // again for that drive, and then the remaining steps go on. No message: the list just
  // jumps back.
  Half& h = half(side);
  if (!SetFolder(side, DriveName(h.drive))) PutBackDrive(side);
  h.last_drive = h.drive;
  // A drive of 0 or one that cannot become current also goes back.
  if (h.last_drive == 0 || !platform::SetCurrentDrive(h.last_drive)) PutBackDrive(side);
}

void FormLogic::PutBackDrive(Side side) {
  Half& h = half(side);
  const bool listed = std::find(h.drives.begin(), h.drives.end(), h.last_drive) != h.drives.end();
  // These returns end the recursion with DriveChange: after one put-back, drive equals last_drive.
  if (h.last_drive == 0 || h.last_drive == h.drive || !listed) return;
  h.drive = h.last_drive;
  ShowDrives(side);
  DriveChange(side);
}

bool FormLogic::OpenFolder(Side side, const std::u16string& path) {
  if (SetFolder(side, path)) return true;
  // A folder that went away since the list was read: show what is there now.
  ShowFolders(side);
  return false;
}

bool FormLogic::SetFolder(Side side, const std::u16string& asked) {
  std::u16string full = WithoutTrailingSeparator(platform::FullPath(asked));
  // Only a full path of at least "D:\" on a drive that can be selected; trailing separators are
  // dropped, so "D:\A\" and "D:\A" compare equal.
  if (full.size() < 3 || !platform::CanSelectDrive(full[0])) return false;
  if (!platform::FolderExists(full)) {
    // A drive whose remembered folder has gone opens at its root, so it stays reachable.
    if (!IsDriveAlone(asked)) return false;
    // Keeps "D:\".
    full.resize(3);
  }
  Half& h = half(side);
  // The lists are rebuilt even for the same folder, the file list and field only when it changed.
  const bool differs = full != h.folder;
  h.folder = full;
  ShowFolders(side);
  if (differs) {
    if (side == Side::kSource) {
      Dir1_Change();
    } else {
      Dir2_Change();
    }
  }
  return true;
}

void FormLogic::Dir1_Change() {
  std::vector<std::u16string> surveys;
  // Only matching files, sorted case-blind; the folder replaces any chosen file in Text1 and
  // becomes the process's current folder.
  for (std::u16string& name : platform::ListFiles(source_.folder)) {
    if (MatchesPattern(name, kSurveyPattern)) surveys.push_back(std::move(name));
  }
  view_.ShowFiles(SortedCaseBlind(std::move(surveys)));
  view_.SetSourceText(source_.folder);
  platform::SetCurrentFolder(source_.folder);
}

void FormLogic::Dir2_Change() {
  view_.SetDestinationText(destination_.folder);
  platform::SetCurrentFolder(destination_.folder);
}

void FormLogic::File1_Click(std::u16string_view name) {
  view_.SetSourceText(Child(source_.folder, name));
}

void FormLogic::ShowLog() {
  // The source field as the file system knows it, in drive form.
  const std::u16string source = platform::ToDriveForm(view_.SourceText());
  if (!platform::FileExists(source)) {
    view_.ShowBox({.text = u"変換元ファイルがありません。", .icon = BoxIcon::kExclamation});
    return;
  }
  view_.SetBusy(true);
  const convert::LogReading reading = convert::ReadBoreholeLogFile(source, PatternFolder);
  view_.SetBusy(false);
  if (!reading.log) {
    std::u16string text = source + u"\n柱状図を描けません。";
    for (const convert::Finding& error : reading.errors) {
      text += u"\n";
      // A line number is shown only when it is above 0.
      if (error.line > 0) text += text::DecimalText(error.line) + u" 行目: ";
      text += error.message;
    }
    view_.ShowBox({.text = text, .icon = BoxIcon::kExclamation});
    return;
  }
  view_.ShowLog(*reading.log);
}

void FormLogic::Command1_Click() {
  // The run reads the fields and asks its questions through this object.
  const convert::RunResult result = convert::Run({PatternFolder}, *this);
  // Only a completed run arms MessageShown, so a later mouse move clears the completion text.
  if (result.outcome == convert::RunOutcome::kCompleted) MessageShown = 1;
  // Advice only: the completion text stays on the message line.
  if (const std::u16string advice = VariantAdvice(result); !advice.empty()) {
    view_.ShowBox({.text = advice, .icon = BoxIcon::kInformation});
  }
}

void FormLogic::Command2_Click() { view_.Close(); }

void FormLogic::Picture1_MouseMove() {
  if (MessageShown == 1) {
    view_.SetMessageLine(u"");
    MessageShown = 0;
  }
}

bool FormLogic::AcceptsDrop(const std::vector<std::u16string>& files) const {
  // An empty drop, or one non-matching name, rejects the whole drop.
  return !files.empty() && std::all_of(files.begin(), files.end(), [](const std::u16string& file) {
    return MatchesPattern(file, kSurveyPattern);
  });
}

void FormLogic::Drop(const std::vector<std::u16string>& files) {
  if (!AcceptsDrop(files)) return;
  // One file fills the source field; several are converted at once.
  if (files.size() == 1) {
    view_.SetSourceText(files.front());
  } else {
    ConvertDropped(files);
  }
}

void FormLogic::ConvertDropped(const std::vector<std::u16string>& surveys) {
  // The destination field is checked as a run checks it; the surveys are checked one by
  // one by their runs.
  const std::u16string typed = DestinationText();
  // CheckDestPath gets this separate copy; the batch uses root, while the error message shows the
  // text as typed.
  std::u16string root = typed;
  const common::DestPathVerdict verdict = common::CheckDestPath(root);
  // A bad drive name shows its own message first, then the bad-path message too.
  if (verdict == common::DestPathVerdict::kBadDriveName) {
    ShowMessage(common::kDriveNameMessage, convert::MessageIcon::kInformation, u"");
  }
  if (verdict != common::DestPathVerdict::kAccepted) {
    ShowMessage(convert::kBadPathMessage, convert::MessageIcon::kExclamation, typed);
    view_.SelectDestinationText();
    return;
  }
  const std::u16string count = text::DecimalText(static_cast<long long>(surveys.size()));
  if (!AskYesNo(count + u" 件の調査を " + root +
                u" の下に、それぞれファイル名のフォルダへ変換します。よろしいですか？")) {
    return;
  }

  // The message line says which survey is running; the window gets its events once
  // before each, as a single run lets them run once.
  class Progress : public convert::BatchProgress {
   public:
    explicit Progress(FormView& view) : view_(view) {}
    void Starting(std::size_t number, std::size_t total, const std::u16string& source) override {
      // Only the name after the last "\" or "/" is shown.
      const std::size_t slash = source.find_last_of(u"\\/");
      view_.SetMessageLine(u"只今変換中！（" + text::DecimalText(static_cast<long long>(number)) +
                           u"/" + text::DecimalText(static_cast<long long>(total)) + u"）" +
                           source.substr(slash == std::u16string::npos ? 0 : slash + 1));
      view_.ProcessPendingEvents();
    }
    // Nothing after each survey; the totals follow the batch.
    void Finished(std::size_t, std::size_t, const convert::SurveyAccount&) override {}

   private:
    FormView& view_;
  } progress(view_);
  MessageShown = 0;
  view_.SetBusy(true);
  const std::vector<convert::SurveyAccount> accounts =
      convert::ConvertSurveys(surveys, root, {PatternFolder}, progress);
  view_.SetBusy(false);

  // One counter per outcome, indexed by its numeric value, in the order the sum line prints them.
  long long counts[3] = {0, 0, 0};
  for (const convert::SurveyAccount& account : accounts) {
    ++counts[static_cast<int>(account.outcome)];
  }
  const std::u16string sum = u"変換完了 " + text::DecimalText(counts[0]) + u" 件、中止 " +
                             text::DecimalText(counts[1]) + u" 件、失敗 " +
                             text::DecimalText(counts[2]) + u" 件";
  std::u16string listing = sum + u"\n";
  for (const convert::SurveyAccount& account : accounts) {
    listing += u"\n" + convert::OutcomeText(account.outcome) + u": " + account.source + u" -> " +
               account.destination;
    if (!account.reason.empty()) {
      std::u16string reason = account.reason;
      // Line breaks become spaces so each survey stays on one line.
      std::replace(reason.begin(), reason.end(), u'\n', u' ');
      listing += u": " + reason;
    }
    if (const std::u16string advice = VariantAdvice(account.result); !advice.empty()) {
      listing += u"\n" + advice;
    }
  }
  // The sum stays on the message line until the mouse next crosses the background.
  view_.SetMessageLine(sum);
  MessageShown = 1;
  // Information only when every survey converted: counts 2, 1, 0 for three accounts give the
  // exclamation.
  const bool all_converted = counts[0] == static_cast<long long>(accounts.size());
  view_.ShowBox(
      {.text = listing, .icon = all_converted ? BoxIcon::kInformation : BoxIcon::kExclamation});
}

void FormLogic::ShowDrives(Side side) {
  const Half& h = half(side);
  std::vector<std::u16string> names;
  // The index of the current drive in the table, 0 if it is absent.
  std::size_t current = 0;
  for (const char16_t letter : h.drives) {
    if (letter == h.drive) current = names.size();
    names.push_back(DriveName(letter));
  }
  view_.ShowDrives(side, names, current);
}

void FormLogic::ShowFolders(Side side) {
  const std::u16string& current = half(side).folder;
  std::vector<FolderRow> rows;
  // The way down from the root, each level on its own line, then the subfolders.
  std::u16string walked = current.substr(0, 3);
  rows.push_back({walked, walked, 0, true});
  int depth = 0;
  for (std::size_t start = 3; start < current.size();) {
    std::size_t end = current.find(u'\\', start);
    if (end == std::u16string::npos) end = current.size();
    const std::u16string name = current.substr(start, end - start);
    walked = Child(walked, name);
    rows.push_back({name, walked, ++depth, true});
    start = end + 1;
  }
  const std::size_t current_row = rows.size() - 1;
  for (const std::u16string& name : SortedCaseBlind(platform::ListFolders(current))) {
    rows.push_back({name, Child(current, name), depth + 1, false});
  }
  view_.ShowFolders(side, rows, current_row);
}

// The run reads the fields in drive form.
std::u16string FormLogic::SourceText() { return platform::ToDriveForm(view_.SourceText()); }

std::u16string FormLogic::DestinationText() {
  return platform::ToDriveForm(view_.DestinationText());
}

void FormLogic::SetMessageLine(std::u16string_view text) { view_.SetMessageLine(text); }

void FormLogic::ProcessPendingEvents() { view_.ProcessPendingEvents(); }

void FormLogic::ShowMessage(std::u16string_view text, convert::MessageIcon icon,
                            std::u16string_view title) {
  // Only information and exclamation map to a box icon; any other icon shows none.
  BoxIcon shown = BoxIcon::kNone;
  if (icon == convert::MessageIcon::kInformation) shown = BoxIcon::kInformation;
  if (icon == convert::MessageIcon::kExclamation) shown = BoxIcon::kExclamation;
  view_.ShowBox({.text = std::u16string(text), .title = std::u16string(title), .icon = shown});
}

bool FormLogic::AskYesNo(std::u16string_view text) {
  return view_.ShowBox({.text = std::u16string(text), .icon = BoxIcon::kQuestion, .yes_no = true});
}

void FormLogic::SelectDestinationText() { view_.SelectDestinationText(); }

void FormLogic::SetBusy(bool busy) { view_.SetBusy(busy); }

// A failure reported by the run appears with the critical icon.
void FormLogic::ReportFailure(std::u16string_view text) {
  view_.ShowBox({.text = std::u16string(text), .icon = BoxIcon::kCritical});
}

}  // namespace m2v::app
