/*
 * Pairs each closed writer's target with its work file in files_; Publish renames the pairs in
 * order, and the destructor deletes the work files of any pairs still listed.
 */
#include "common/deferred_outputs.h"

#include "common/text_file.h"
#include "platform/platform.h"
#include "text/failure.h"

namespace m2v::common {

DeferredOutputs::DeferredOutputs(std::u16string folder) : folder_(std::move(folder)) {}

DeferredOutputs::~DeferredOutputs() {
  for (const auto& [target, work] : files_) platform::RemoveFile(work);
}

TextWriter DeferredOutputs::Create(std::u16string_view name) {
  return TextWriter::Create(folder_ + std::u16string(name), this);
}

void DeferredOutputs::Add(std::u16string target, std::u16string work) {
  files_.emplace_back(std::move(target), std::move(work));
}

void DeferredOutputs::Publish() {
  // Taking the list out first empties files_, so a later destructor removes nothing that Publish
  // already renamed or deleted.
  std::vector<std::pair<std::u16string, std::u16string>> files = std::move(files_);
  files_.clear();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [target, work] = files[i];
    // One sync of the folder after the last rename carries every rename before it.
    if (!platform::RenameOver(work, target, /*durable=*/i + 1 == files.size())) {
      const std::u16string why = platform::LastErrorText();
      // From the failed file on, each work file is deleted, so none of the remaining targets is
      // changed.
      for (std::size_t j = i; j < files.size(); ++j) platform::RemoveFile(files[j].second);
      throw text::Failure(target + u"\nファイルを作成できません。（" + why + u"）");
    }
  }
}

}  // namespace m2v::common
