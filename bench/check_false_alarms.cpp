// check_false_alarms [SURVEYS] [OUTDIR]
// Generates SURVEYS surveys (1,000 by default; realistic shape, random layer counts and seeds)
// whose depths increase downward and whose penetration tests add up, checks each as `check`
// does, and counts what the figure rules report: every depth-order and penetration-sum is a
// false alarm. Then it puts one fault of each kind into each survey (a layer bottom no deeper
// than the one above, a whole test one blow more than its increments) and counts how many of
// them the same rules find. Prints the counts and rates; exit 1 on a false alarm or a miss.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "convert/source_file.h"
#include "convert/survey_check.h"
#include "survey_maker.h"
#include "text/cp932.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace {

using m2v::convert::Finding;

std::string Bytes(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += m2v::text::EncodeCp932(line) + "\r\n";
  return bytes;
}

bool Reports(const std::vector<Finding>& findings, const char* rule, int line) {
  for (const Finding& f : findings) {
    if (f.rule == rule && f.line == line) return true;
  }
  return false;
}

struct Faults {
  int depths = 0;
  int depths_found = 0;
  int sums = 0;
  int sums_found = 0;
};

// Gives the second of two named layers in the middle of "$A" the depth of the first, and the
// first test whose four entries are plain blows one blow more in the whole test; checks again.
void PutFaults(const std::string& bytes, Faults& faults) {
  const m2v::convert::Survey survey = m2v::convert::Survey::FromBytes(u"", bytes);
  std::vector<std::u16string> lines = survey.lines();
  int depth_line = 0;
  int sum_line = 0;
  const m2v::convert::SectionPlace& layers = survey.Section(m2v::convert::kLayerMarker);
  const int count = m2v::convert::SectionCount(layers.text);
  for (int r = count / 2; r >= 1 && depth_line == 0; --r) {
    const std::size_t first = layers.body + static_cast<std::size_t>((r - 1) * 6);
    if (!m2v::text::IsBlank(lines[first + 1]) && !m2v::text::IsBlank(lines[first + 7])) {
      lines[first + 6] = lines[first];
      depth_line = static_cast<int>(first) + 7;
    }
  }
  const m2v::convert::SectionPlace& tests = survey.Section(m2v::convert::kPenetrationMarker);
  const int test_count = m2v::convert::SectionCount(tests.text);
  for (int r = 0; r < test_count && sum_line == 0; ++r) {
    const std::size_t first = tests.body + static_cast<std::size_t>(r * 6);
    bool plain = true;
    for (std::size_t k = 1; k <= 4; ++k) {
      const std::u16string& entry = lines[first + k];
      plain = plain && !entry.empty() && entry.find(u'/') == std::u16string::npos;
    }
    if (!plain) continue;
    const long long blows = static_cast<long long>(m2v::text::NumValue(lines[first + 1]));
    lines[first + 1] = m2v::text::DecimalText(blows + 1);
    sum_line = static_cast<int>(first) + 2;
  }
  const std::vector<Finding> findings = m2v::convert::CheckSurvey(Bytes(lines), nullptr);
  if (depth_line > 0) {
    ++faults.depths;
    faults.depths_found += Reports(findings, "depth-order", depth_line) ? 1 : 0;
  }
  if (sum_line > 0) {
    ++faults.sums;
    faults.sums_found += Reports(findings, "penetration-sum", sum_line) ? 1 : 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int surveys = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::filesystem::path out =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / "m2v_check_false_alarms";
  if (surveys < 1) {
    std::cerr << "usage: check_false_alarms [SURVEYS] [OUTDIR]\n";
    return 2;
  }
  std::map<std::string, long long> counts;
  long long tests = 0;
  long long layers = 0;
  int with_false_alarm = 0;
  Faults faults;
  try {
    for (int n = 1; n <= surveys; ++n) {
      m2v::bench::SurveyShape shape = m2v::bench::RealisticShape();
      shape.seed = static_cast<std::uint64_t>(n);
      shape.layers = 1 + static_cast<int>((static_cast<unsigned>(n) * 2654435761u) % 300u);
      m2v::bench::MakeSurvey(shape, out / "survey.ddf", out / "PATDAT");
      std::ifstream in(out / "survey.ddf", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      bool false_alarm = false;
      for (const Finding& f : m2v::convert::CheckSurvey(bytes, nullptr)) {
        ++counts[f.rule];
        if (f.rule == "depth-order" || f.rule == "penetration-sum" ||
            f.rule == "penetration-range" || f.rule == "test-below-hole" ||
            f.rule == "depth-text-range") {
          std::cerr << "survey " << n << " (" << shape.layers << " layers): " << f.rule
                    << " at line " << f.line << "\n";
        }
        false_alarm = false_alarm || f.rule == "depth-order" || f.rule == "penetration-sum";
      }
      with_false_alarm += false_alarm ? 1 : 0;
      tests += shape.tests;
      layers += shape.layers;
      PutFaults(bytes, faults);
    }
    std::filesystem::remove_all(out);
  } catch (const std::exception& error) {
    std::cerr << "check_false_alarms: " << error.what() << "\n";
    return 1;
  }
  std::cout << surveys << " surveys, " << layers << " layer records, " << tests
            << " penetration tests\n";
  for (const char* rule : {"depth-order", "penetration-sum", "penetration-range",
                           "self-weight-sinking", "test-below-hole", "depth-text-range"}) {
    std::cout << rule << ": " << counts[rule] << "\n";
  }
  std::cout << "surveys with a false depth-order or penetration-sum: " << with_false_alarm << " of "
            << surveys << " (" << 100.0 * with_false_alarm / surveys << " %)\n";
  std::cout << "faults put in and found: depth-order " << faults.depths_found << " of "
            << faults.depths << ", penetration-sum " << faults.sums_found << " of " << faults.sums
            << "\n";
  const bool missed = faults.depths_found < faults.depths || faults.sums_found < faults.sums;
  return with_false_alarm == 0 && !missed ? 0 : 1;
}
