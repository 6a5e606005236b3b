// check_false_alarms [SURVEYS] [OUTDIR]
// Generates SURVEYS surveys (1,000 by default; realistic shape, random layer counts and seeds)
// whose depths increase downward and whose penetration tests add up, checks each as `check`
// does, and counts what the figure rules report: every depth-order and penetration-sum is a
// false alarm. Prints the count per rule and the rate per survey.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "convert/survey_check.h"
#include "survey_maker.h"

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
      for (const m2v::convert::Finding& f : m2v::convert::CheckSurvey(bytes, u"")) {
        ++counts[f.rule];
        if (f.severity == m2v::convert::Severity::kWarning) {
          std::cerr << "survey " << n << " (" << shape.layers << " layers): " << f.rule
                    << " at line " << f.line << "\n";
        }
        false_alarm = false_alarm || f.rule == "depth-order" || f.rule == "penetration-sum";
      }
      with_false_alarm += false_alarm ? 1 : 0;
      tests += shape.tests;
      layers += shape.layers;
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
  return with_false_alarm == 0 ? 0 : 1;
}
