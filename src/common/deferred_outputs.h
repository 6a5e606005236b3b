#pragma once

// The output files of one run in one folder, put in place together at its end. Each file made
// through Create is written, on Close, to its work file (the name followed by ".tmp"), leaving
// the file itself as it was; Publish then renames them all into place, in the order they were
// closed. Ended without Publish (a run that failed at any point) it removes the work files, so
// that the destination is left as it was.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace m2v::common {

class TextWriter;

class DeferredOutputs {
 public:
  // `folder` ends with "\".
  explicit DeferredOutputs(std::u16string folder);
  ~DeferredOutputs();
  DeferredOutputs(const DeferredOutputs&) = delete;
  DeferredOutputs& operator=(const DeferredOutputs&) = delete;

  // Renames every work file over its file, the folder's entries made durable after the last.
  // Throws text::Failure naming the file that could not be put in place; the files renamed
  // before it stay, those after it are left as they were.
  void Publish();

  const std::u16string& folder() const { return folder_; }
  // A writer of the file `name` in the folder, put in place by Publish.
  TextWriter Create(std::u16string_view name);
  // Called by the writer: `work` holds what `target` is to hold.
  void Add(std::u16string target, std::u16string work);

 private:
  std::u16string folder_;
  std::vector<std::pair<std::u16string, std::u16string>> files_;  // target, work
};

}  // namespace m2v::common
