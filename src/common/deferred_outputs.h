#pragma once

// The output files of one run, put in place together at its end. While one lives on a thread,
// TextWriter::Close writes each file it makes to its work file (the name followed by ".tmp")
// and leaves the file itself as it was; Publish then renames them all into place, in the order
// they were closed. Ended without Publish (a run that failed at any point) it removes the work
// files, so that the destination is left as it was.

#include <string>
#include <utility>
#include <vector>

namespace m2v::common {

class DeferredOutputs {
 public:
  DeferredOutputs();
  ~DeferredOutputs();
  DeferredOutputs(const DeferredOutputs&) = delete;
  DeferredOutputs& operator=(const DeferredOutputs&) = delete;

  // Renames every work file over its file, the folder's entries made durable after the last.
  // Throws text::Failure naming the file that could not be put in place; the files renamed
  // before it stay, those after it are left as they were.
  void Publish();

  // The one living on this thread; null when none does.
  static DeferredOutputs* Active();
  // Called by the writer: `work` holds what `target` is to hold.
  void Add(std::u16string target, std::u16string work);

 private:
  std::vector<std::pair<std::u16string, std::u16string>> files_;  // target, work
  DeferredOutputs* outer_;
};

}  // namespace m2v::common
