#include "convert/run.h"

#include <algorithm>
#include <optional>
#include <set>

#include "coding/pattern_folder.h"
#include "coding/soil_name_form.h"
#include "coding/soil_tables.h"
#include "common/deferred_outputs.h"
#include "common/dest_path.h"
#include "common/text_file.h"
#include "convert/header_step.h"
#include "convert/pattern_files.h"
#include "convert/section_passes.h"
#include "convert/sha256.h"
#include "convert/source_check.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/field_split.h"
#include "text/text_util.h"
#include "text/utf.h"

namespace m2v::convert {
namespace {

constexpr std::size_t kPathPieces = 257;

// Ends the run after a check: the message, then an empty message line.
RunResult Refuse(RunHost& host, std::u16string_view message) {
  host.ShowMessage(message, MessageIcon::kNone, u"");
  host.SetMessageLine(u"");
  return {};
}

// The output file, or the work file it is written through, that is the survey itself: the
// run would replace the file it converts. Names are found as the file system finds them.
std::optional<std::u16string> OutputThatIsTheSurvey(const std::u16string& folder,
                                                    const std::u16string& source) {
  const std::u16string survey = platform::PathKey(source);
  if (survey.empty()) return std::nullopt;
  for (const char16_t* name : kOutputFiles) {
    for (const std::u16string& file : {folder + name, folder + name + u".tmp"}) {
      if (platform::PathKey(file) == survey) return file;
    }
  }
  return std::nullopt;
}

enum class Destination { kReady, kDeclined, kIsAFile };

// Tests the destination level by level and, after a Yes, creates the missing levels. A level
// that is a file is named before the question: no Yes could make a folder of it.
Destination PrepareDestination(const std::u16string& checked, RunHost& host,
                               std::u16string& file_level) {
  std::vector<std::u16string> pieces(kPathPieces);
  const int n = text::CountDelims(checked, u"\\");
  text::SplitFields(checked, u"\\", pieces);
  std::u16string p = pieces[1];
  bool missing = false;
  for (int i = 2; i <= n + 1; ++i) {
    p += u"\\" + pieces[static_cast<std::size_t>(i)];
    if (platform::FolderExists(p)) continue;
    if (platform::EntryExists(p)) {
      file_level = p;
      return Destination::kIsAFile;
    }
    missing = true;
  }
  if (!missing) return Destination::kReady;
  if (!host.AskYesNo(kCreateFolderQuestion)) return Destination::kDeclined;
  p = pieces[1];
  for (int i = 2; i <= n + 1; ++i) {
    p += u"\\" + pieces[static_cast<std::size_t>(i)];
    if (!platform::FolderExists(p) && !platform::CreateFolder(p)) {
      throw text::Failure(p + u"\nフォルダを作成できません。（" + platform::LastErrorText() +
                          u"）");
    }
  }
  return Destination::kReady;
}

// Holds the pattern folder for the whole run, so that the tables the run looks at first are
// the tables it writes, and no other run learns names in between. A folder that cannot be
// locked is used without the lock only by a run that learns nothing (a read-only folder).
std::unique_ptr<platform::FolderLock> LockPatternFolder(const RunRequest& request, RunHost& host) {
  const std::u16string& pattern_folder = request.pattern_folder;
  auto lock = std::make_unique<platform::FolderLock>(pattern_folder, std::chrono::milliseconds(0));
  if (lock->state() != platform::FolderLock::State::kBusy) return lock;
  lock.reset();
  host.SetMessageLine(kWaitingForTablesMessage);
  host.ProcessPendingEvents();
  lock = std::make_unique<platform::FolderLock>(pattern_folder, request.lock_wait);
  if (lock->state() == platform::FolderLock::State::kBusy) {
    throw text::Failure(
        pattern_folder + coding::kUserSoilTable +
        u"\n他の変換が土質テーブルを更新中です。しばらくしてから実行してください。");
  }
  host.SetMessageLine(kProgressMessage);
  return lock;
}

// Fails, before any output file is written, where the layer pass would fail on the tables:
// a table it cannot read, user codes that run out, a table it would have to write and cannot,
// a name its commit needs that is taken, a folder it cannot lock.
void CheckTablesBeforeWriting(const Survey& survey, coding::PatternFolder& tables) {
  const std::u16string& pattern_folder = tables.folder();
  // What the layer pass will learn, found through the tables' indexes: a name is learned at
  // its first layer, except one holding "（", which no search finds again.
  std::set<std::u16string> learned;
  std::vector<std::u16string> new_codes;
  bool appends = false;
  for (const Layer& layer : ReadLayerSection(survey).layers) {
    const std::u16string name = coding::TableSoilName(layer.name);
    if (learned.contains(name) || tables.Find(coding::kSoilTable, name)) {
      continue;
    }
    appends = true;
    if (name.find(u'（') == std::u16string::npos) learned.insert(name);
    if (!tables.Find(coding::kUserSoilTable, name)) {
      new_codes.push_back(name);
    }
  }
  if (!appends) return;
  tables.CheckUserCodesLeft(new_codes);
  if (const std::optional<std::u16string> path =
          coding::UnwritableTablePath(pattern_folder, !new_codes.empty())) {
    throw text::Failure(*path + u"\n" + coding::kCannotLearnMessage);
  }
  if (const std::optional<coding::BlockedName> blocked =
          coding::BlockedCommitName(pattern_folder, !new_codes.empty())) {
    throw text::Failure(blocked->path + u"\n" + blocked->why);
  }
  const platform::FolderLock& lock = *tables.lock();
  if (lock.state() != platform::FolderLock::State::kLocked) {
    throw text::Failure(CannotLockMessage(pattern_folder, lock.reason()));
  }
}

// A table's bytes as the run read them, for advice only: one that could not be read gives
// none, and the run goes on to meet it where it always did.
std::string_view TableForAdvice(const coding::PatternFolder& tables, const char16_t* table) {
  const coding::PatternFile& file = tables.AsRead(table);
  return file.failure() ? std::string_view() : std::string_view(file.Bytes());
}

// Marks each new name that may be another spelling of a name the tables knew, or of one
// learned before it in this run.
void NoteVariantNames(std::string_view soil_table, std::string_view user_table,
                      std::vector<coding::LearnedSoilName>& learned) {
  if (std::none_of(learned.begin(), learned.end(), [](const coding::LearnedSoilName& l) {
        return l.kind == coding::LearnedSoilName::Kind::kNewUserCode;
      })) {
    return;
  }
  coding::SoilNameVariants variants(soil_table, user_table);
  for (coding::LearnedSoilName& name : learned) {
    if (name.kind == coding::LearnedSoilName::Kind::kNewUserCode) {
      name.similar = variants.Find(name.name, name.code);
    }
    variants.Appended(name.code, name.name);
  }
}

void Convert(const Survey& survey, const std::u16string& output_folder, const RunRequest& request,
             RunHost& host, RunResult& result) {
  auto wrote = [&](bool present, std::initializer_list<const char16_t*> names) {
    if (!present) return;
    for (const char16_t* name : names) result.files_written.push_back(output_folder + name);
  };
  // A pipe or a folder under a table's name would hold the run, and the lock with it.
  for (const std::u16string& path : PatternFilesNotFiles(request.pattern_folder)) {
    throw text::Failure(path + kPatternFileNotAFileMessage);
  }
  // Read once under the lock: no other run writes the folder until this one ends.
  coding::PatternFolder tables(request.pattern_folder, LockPatternFolder(request, host));
  // What the run learns is held until the end, and so are the output files: the tables are
  // committed first, then the outputs put in place, so that a run failing anywhere leaves both
  // as they were, and an output never names a code the tables lack.
  common::DeferredOutputs outputs(output_folder);
  CheckTablesBeforeWriting(survey, tables);
  const CodeTable l4 = LoadL4Table(tables.term_table());
  wrote(HeaderStep(survey, outputs, tables), {u"CNT.TXT", u"Titl01.txt", u"Titl02.txt"});
  wrote(LayerPass(survey, outputs, l4, tables, &result.learned), {u"X1.TXT", u"X3.TXT"});
  // Against the tables as they stood, which new names may be variants of known ones.
  NoteVariantNames(TableForAdvice(tables, coding::kSoilTable),
                   TableForAdvice(tables, coding::kUserSoilTable), result.learned);
  wrote(PenetrationPass(survey, outputs), {u"X5.TXT"});
  wrote(DepthTextPass(survey, outputs), {u"X12.TXT"});
  wrote(SectionEPass(survey, outputs, tables.place_table()), {u"X6.TXT"});
  if (request.before_commit) request.before_commit();
  tables.Commit();
  outputs.Publish();
}

}  // namespace

std::u16string CannotLockMessage(const std::u16string& pattern_folder, std::u16string_view reason) {
  return pattern_folder + platform::kLockFileName +
         u"\nパターンフォルダをロックできないため、新しい土質名を学習できません（" +
         std::u16string(reason) +
         u"）。ほかの変換と同時に土質テーブルを書き換えないよう、ロックの使えるフォルダ"
         u"（ローカルディスク、Windows の共有フォルダ、lockd の動いている NFS）で実行して"
         u"ください。";
}

RunResult Run(const RunRequest& request, RunHost& host) {
  host.SetMessageLine(kProgressMessage);
  host.ProcessPendingEvents();
  RunResult result;
  try {
    std::u16string checked = host.DestinationText();
    const common::DestPathVerdict verdict = common::CheckDestPath(checked);
    if (verdict == common::DestPathVerdict::kBadDriveName) {
      host.ShowMessage(common::kDriveNameMessage, MessageIcon::kInformation, u"");
    }
    if (verdict != common::DestPathVerdict::kAccepted) {
      host.ShowMessage(kBadPathMessage, MessageIcon::kExclamation, host.DestinationText());
      host.SelectDestinationText();
      host.SetMessageLine(u"");
      return result;
    }
    const std::u16string source = host.SourceText();
    if (text::Trim(source).empty()) return Refuse(host, kNoSourceMessage);
    if (text::Trim(host.DestinationText()).empty()) return Refuse(host, kNoDestinationMessage);
    if (!platform::FileExists(source)) return Refuse(host, kNoSourceMessage);
    const std::string source_bytes = common::ReadFileBytes(source);
    // Every pass reads the survey that was checked and hashed, whatever happens to the file.
    const Survey survey = Survey::FromBytes(source, source_bytes);
    const std::vector<Finding> findings = CheckSource(source_bytes, survey);
    if (!findings.empty()) return Refuse(host, findings.front().message);
    if (request.hash_source) result.source_sha256 = Sha256Hex(source_bytes);
    if (const std::optional<std::u16string> output = OutputThatIsTheSurvey(checked, source)) {
      return Refuse(host, *output + kOutputIsSourceMessage);
    }
    std::u16string file_level;
    switch (PrepareDestination(checked, host, file_level)) {
      case Destination::kReady:
        break;
      case Destination::kDeclined:
        host.SetMessageLine(u"");
        return result;
      case Destination::kIsAFile:
        return Refuse(host, file_level + kDestinationIsAFileMessage);
    }

    // The output goes where the check looked, not to the raw field text.
    result.output_folder = checked;
    host.SetBusy(true);
    try {
      Convert(survey, checked, request, host, result);
    } catch (...) {
      host.SetBusy(false);
      throw;
    }
    result.outcome = RunOutcome::kCompleted;
    host.SetMessageLine(kCompletionMessage);
    host.SetBusy(false);
  } catch (const text::Failure& failure) {
    result.outcome = RunOutcome::kFailed;
    host.SetMessageLine(u"");
    host.ReportFailure(failure.message());
  } catch (const std::exception& error) {
    result.outcome = RunOutcome::kFailed;
    host.SetMessageLine(u"");
    host.ReportFailure(u"予期しないエラーで変換を中止しました。\n" +
                       text::Utf8ToUtf16(error.what()));
  }
  return result;
}

}  // namespace m2v::convert
