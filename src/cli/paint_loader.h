#pragma once

// The PDF and PNG writers of the Linux edition, from the paint module (mirta2vesk-paint.so),
// which is loaded at the first PDF or PNG drawn: every other command starts without the
// toolkit's libraries.

#include <string>

#include "cli/log_command.h"
#include "paint/paint_module.h"

namespace m2v::cli {

class PaintLoader {
 public:
  // Looks for the module beside the program, then in `installed_folder` (relative to the
  // program's folder); loads nothing. `argc` and `argv` are the program's, which the toolkit
  // keeps.
  PaintLoader(int& argc, char** argv, const std::string& installed_folder);
  ~PaintLoader();
  PaintLoader(const PaintLoader&) = delete;
  PaintLoader& operator=(const PaintLoader&) = delete;

  // Writers that load the module at their first use and fail (text::Failure) when it cannot
  // be loaded; empty ones when there is no module to load.
  SheetEncoders Encoders();

 private:
  void Load();

  int& argc_;
  char** argv_;
  std::string path_;  // the module found; empty when none was
  void* handle_ = nullptr;
  paint::PaintSession* session_ = nullptr;
  paint::CloseFunction close_ = nullptr;
  paint::PdfFunction pdf_ = nullptr;
  paint::PngFunction png_ = nullptr;
};

}  // namespace m2v::cli
