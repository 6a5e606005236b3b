/*
 * Finds the paint module at construction and loads it only when a PDF or PNG encoder is first
 * called. Loading binds the module's open, close, PDF and PNG entry points and opens one session
 * that lasts until the loader is destroyed. The encoders capture this loader, so it must outlive
 * every call made through them.
 */
#include "cli/paint_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "text/failure.h"
#include "text/utf.h"

namespace m2v::cli {
namespace {

namespace fs = std::filesystem;

std::string FoundModule(const std::string& installed_folder) {
  std::error_code ec;
  // The program's own path comes from /proc/self/exe. If that cannot be read, or neither folder
  // holds a regular module file, the empty path makes Encoders return empty writers.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (const fs::path& folder : {program.parent_path(), program.parent_path() / installed_folder}) {
    const fs::path module = folder / paint::kModuleFileName;
    if (fs::is_regular_file(module, ec)) return module.lexically_normal().string();
  }
  return {};
}

}  // namespace

PaintLoader::PaintLoader(int& argc, char** argv, const std::string& installed_folder)
    : argc_(argc), argv_(argv), path_(FoundModule(installed_folder)) {}

PaintLoader::~PaintLoader() {
  // The module stays loaded: the toolkit may still run code of it at exit.
  if (session_ != nullptr) close_(session_);
}

void PaintLoader::Load() {
  // session_ is set only after every symbol is found, so it alone tells that loading finished.
  if (session_ != nullptr) return;
  auto fail = [&](const char* what) {
    throw text::Failure(text::Utf8ToUtf16(path_) +
                        u"\nPDF と PNG を描くモジュールを読み込めません。（" +
                        text::Utf8ToUtf16(what != nullptr ? what : "") + u"）");
  };
  // RTLD_NOW resolves the module's references at once, so a broken module fails here with
  // dlerror's text rather than at its first call.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) fail(dlerror());
  auto symbol = [&](const char* name) {
    void* found = dlsym(handle_, name);
    if (found == nullptr) fail(dlerror());
    return found;
  };
  const auto open = reinterpret_cast<paint::OpenFunction>(symbol(paint::kOpenSymbol));
  close_ = reinterpret_cast<paint::CloseFunction>(symbol(paint::kCloseSymbol));
  pdf_ = reinterpret_cast<paint::PdfFunction>(symbol(paint::kPdfSymbol));
  png_ = reinterpret_cast<paint::PngFunction>(symbol(paint::kPngSymbol));
  session_ = open(&argc_, argv_);
}

SheetEncoders PaintLoader::Encoders() {
  SheetEncoders encoders;
  if (path_.empty()) return encoders;
  encoders.pdf = [this](const std::vector<convert::SheetPage>& pages) {
    Load();
    return pdf_(session_, pages);
  };
  encoders.png = [this](const convert::SheetPage& page) {
    Load();
    return png_(session_, page);
  };
  return encoders;
}

}  // namespace m2v::cli
