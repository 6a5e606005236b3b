// A run holds the tables in memory with their indexes, and updates both as it learns, line by
// line. It must leave the tables and give the codes that the table rules give when the
// tables are read anew from their bytes for every layer: on a long survey against a pattern
// folder that has learned for years, and on pattern folders whose tables are odd in the ways
// the indexes must take care of.

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "coding/soil_classification.h"
#include "coding/soil_tables.h"
#include "convert/run.h"
#include "convert/section_passes.h"
#include "support/file_bytes.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "survey_maker.h"
#include "text/cp932.h"
#include "text/utf.h"

namespace m2v::convert {
namespace {

namespace fs = std::filesystem;

// Every regular file below a folder, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = test::ReadBytes(entry.path());
    }
  }
  return files;
}

void Edit(const fs::path& file, const std::function<void(std::string&)>& change) {
  std::string bytes = test::ReadBytes(file);
  change(bytes);
  test::WriteBytes(file, bytes);
}

// Puts `text` in place of the line that starts with `prefix`.
void ReplaceLine(std::string& bytes, const std::string& prefix, const std::string& text) {
  const std::size_t start = bytes.find("\r\n" + prefix);
  ASSERT_NE(start, std::string::npos) << prefix;
  const std::size_t end = bytes.find("\r\n", start + 2);
  bytes.replace(start + 2, end - start - 2, text);
}

// A stress-like survey, small enough for the sanitizer build: a long layer section of which
// some 30 % bring names the tables lack, against tables that have learned for years.
bench::SurveyShape Shape() {
  bench::SurveyShape shape = bench::StressShape();
  shape.layers = 600;
  shape.tests = 150;
  shape.depth_text_lines = 150;
  shape.e_records = 250;
  shape.soil_records = 350;
  shape.user_lines = 200;
  shape.l23_rows = 100;
  return shape;
}

struct Variant {
  const char* name;
  std::function<void(const fs::path& patdat)> adjust;
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

const Variant kVariants[] = {
    {"grown",
     [](const fs::path& patdat) {
       // Records the reader must take apart with care, ahead of the generated ones.
       Edit(patdat / "KISHITU.TXT", [](std::string& bytes) {
         bytes.insert(0, test::SjisLines({"5480,\"砂,礫\",a,b,,", "5481 , 粘土質砂 ,x,y,z,w",
                                          "4500,暗灰砂質粘土,,,,", "0999,礫（亜円）,,,,"}));
       });
     }},
    {"odd_line_ends",
     [](const fs::path& patdat) {
       // A soil table without its last line end; a user table of LF line ends and lone CRs
       // that ends in blank lines, so that its rewrite cannot just splice a line in.
       Edit(patdat / "KISHITU.TXT", [](std::string& bytes) { bytes.resize(bytes.size() - 2); });
       Edit(patdat / "XKISHITU.TXT", [](std::string& bytes) {
         std::string changed;
         for (std::size_t i = 0; i < bytes.size(); ++i) {
           if (bytes.compare(i, 2, "\r\n") == 0) {
             changed += (i % 3 == 0) ? "\r" : "\n";
             ++i;
           } else {
             changed += bytes[i];
           }
         }
         bytes = changed + "\n  \n\n";
       });
     }},
    {"shifted_records",
     [](const fs::path& patdat) {
       // A first line of seven fields and a second of five: the tables still read, but their
       // records no longer stand one to a line, which the index must notice.
       for (const char* table : {"KISHITU.TXT", "XKISHITU.TXT"}) {
         Edit(patdat / table, [](std::string& bytes) {
           const std::size_t first_end = bytes.find("\r\n");
           const std::size_t second_end = bytes.find("\r\n", first_end + 2);
           const std::size_t last_comma = bytes.rfind(',', second_end);
           bytes.erase(last_comma, second_end - last_comma);
           bytes.insert(first_end, ",extra");
         });
       }
     }},
    {"soil_table_ends_in_a_blank_line",
     [](const fs::path& patdat) {
       // The first record the run appends comes after the blank line, which holds no field:
       // later look-ups read the appended records whole.
       Edit(patdat / "KISHITU.TXT", [](std::string& bytes) { bytes += "\r\n"; });
     }},
    {"l23_ends_inside_a_record",
     [](const fs::path& patdat) {
       // A key that no whole record matches meets the broken last record.
       Edit(patdat / "L23.txt", [](std::string& bytes) { bytes += "ZZ,G\r\n"; });
     }},
    {"user_codes_run_out",
     [](const fs::path& patdat) {
       // The last user code before the insertion point is 3990: nine codes are left.
       Edit(patdat / "XKISHITU.TXT", [](std::string& bytes) {
         ReplaceLine(bytes, std::to_string(2000 + Shape().user_lines / 2 - 1) + ",",
                     test::Sjis("3990,最後の手前,,,    ,0000"));
       });
     }},
};

// What the tables become, and what they teach, when each layer's name is looked up in tables
// read afresh from their bytes; nullopt where the run must stop (user codes used up).
struct Learning {
  std::string soil;
  std::string user;
  std::vector<coding::LearnedSoilName> learned;
};
std::optional<Learning> LearnFromBytes(const fs::path& patdat, const fs::path& survey) {
  Learning result{
      test::ReadBytes(patdat / "KISHITU.TXT"), test::ReadBytes(patdat / "XKISHITU.TXT"), {}};
  const Survey read = Survey::FromBytes(u"survey.ddf", test::ReadBytes(survey));
  for (const Layer& layer : ReadLayerSection(read).layers) {
    const std::u16string name = coding::TableSoilName(layer.name);
    if (layer.name.empty() || coding::SoilTableIndex(u"KISHITU.TXT", result.soil).Find(name)) {
      continue;
    }
    std::optional<coding::SoilRecord> record =
        coding::SoilTableIndex(u"XKISHITU.TXT", result.user).Find(name);
    auto kind = coding::LearnedSoilName::Kind::kAdoptedFromUserTable;
    if (!record) {
      const coding::InsertPoint point = coding::FindInsertPoint(u"XKISHITU.TXT", result.user);
      coding::TakenCodes taken;
      coding::MarkTakenCodes(result.soil, taken);
      coding::MarkTakenCodes(result.user, taken);
      const int code = coding::NextUserCode(point.previous, taken);
      if (code > 3999) return std::nullopt;
      record = coding::NewUserSoilRecord(code, name, u"");
      std::size_t at = 0;
      coding::InsertRecordLine(result.user, point,
                               text::EncodeCp932(coding::SoilRecordLine(*record)), at);
      kind = coding::LearnedSoilName::Kind::kNewUserCode;
    }
    const std::string line = text::EncodeCp932(coding::SoilRecordLine(*record));
    result.soil += coding::AppendedLine(result.soil, line);
    result.learned.push_back({kind, (*record)[0], (*record)[1]});
  }
  return result;
}

class LearningRunTest : public ::testing::TestWithParam<Variant> {
 protected:
  struct Outcome {
    RunResult result;
    std::map<std::string, std::string> files;
    bool marker = false;
  };

  void SetUp() override {
    bench::MakeSurvey(Shape(), dir_ / "made" / "IN" / "survey.ddf", dir_ / "made" / "PATDAT");
    GetParam().adjust(dir_ / "made" / "PATDAT");
  }

  // One run on a fresh copy of the made drive, mapped as D:.
  Outcome RunOn(const std::string& root_name) {
    const fs::path root = dir_ / root_name;
    fs::copy(dir_ / "made", root, fs::copy_options::recursive);
    drives_.MapDrive('D', root);
    fs::remove(dir_ / "sys" / "PATADD.txt");
    test::RecordingHost host(u"D:\\IN\\survey.ddf", u"D:\\SURVEY\\AB12CD\\HOLE1");
    host.answers = {true};
    Outcome outcome;
    outcome.result = convert::Run({u"D:\\PATDAT\\"}, host);
    outcome.files = Tree(root);
    outcome.marker = fs::exists(dir_ / "sys" / "PATADD.txt");
    return outcome;
  }

  test::TempDir dir_;
  test::DriveTable drives_{dir_ / "sys"};
};

TEST_P(LearningRunTest, LearnsWhatTablesReadAnewForEveryLayerTeach) {
  const Outcome run = RunOn("run");
  const std::map<std::string, std::string> made = Tree(dir_ / "made");
  const std::optional<Learning> expected =
      LearnFromBytes(dir_ / "made" / "PATDAT", dir_ / "made" / "IN" / "survey.ddf");
  // A run that fails leaves the tables as they were.
  const bool failed = run.result.outcome == RunOutcome::kFailed;
  ASSERT_EQ(!expected, GetParam().name == std::string("user_codes_run_out"));
  if (failed || !expected) {
    EXPECT_TRUE(run.files.at("PATDAT/KISHITU.TXT") == made.at("PATDAT/KISHITU.TXT"));
    EXPECT_TRUE(run.files.at("PATDAT/XKISHITU.TXT") == made.at("PATDAT/XKISHITU.TXT"));
    EXPECT_FALSE(run.marker);
    return;
  }
  // Compared as booleans, so that a difference names its table instead of printing megabytes.
  EXPECT_TRUE(run.files.at("PATDAT/KISHITU.TXT") == expected->soil);
  EXPECT_TRUE(run.files.at("PATDAT/XKISHITU.TXT") == expected->user);
  EXPECT_EQ(run.marker, !expected->learned.empty());
  ASSERT_EQ(run.result.learned.size(), expected->learned.size());
  for (std::size_t i = 0; i < expected->learned.size(); ++i) {
    EXPECT_EQ(run.result.learned[i].kind, expected->learned[i].kind) << i;
    EXPECT_EQ(run.result.learned[i].code, expected->learned[i].code) << i;
    EXPECT_EQ(run.result.learned[i].name, expected->learned[i].name) << i;
  }
}

TEST_P(LearningRunTest, TheRunTeachesOrFailsAsTheVariantMeans) {
  // Guards the comparison above against variants that stop before they test anything.
  const Outcome run = RunOn("run");
  const std::string name = GetParam().name;
  const bool fails = name == "l23_ends_inside_a_record" || name == "user_codes_run_out";
  EXPECT_EQ(run.result.outcome, fails ? RunOutcome::kFailed : RunOutcome::kCompleted);
  // Codes that would run out stop the run before it writes or learns anything.
  EXPECT_EQ(run.result.learned.empty(), name == "user_codes_run_out");
}

INSTANTIATE_TEST_SUITE_P(Variants, LearningRunTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace m2v::convert
