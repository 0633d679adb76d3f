#pragma once

#include <memory>
#include <string>

#include "platform/render/LruCache.h"
#include "platform/render/MappedFile.h"
#include "platform/render/SdlHandles.h"

namespace vornik::render {

// The two faces of the app's type, DejaVu Sans regular and bold, opened per pixel size.
class FontLibrary {
 public:
  struct Files {
    std::string regular;
    std::string bold;
  };
  // The files in /usr/share/fonts/truetype/dejavu/ when both are there; otherwise asks
  // fontconfig for "DejaVu Sans" and "DejaVu Sans:bold" (falling back to those paths).
  static Files Locate();
  // Asks fontconfig (opened for the question) for the two faces; a face it cannot tell
  // (no fontconfig, no DejaVu Sans) stays empty.
  static Files AskFontconfig();

  explicit FontLibrary(Files files);

  // The face at a pixel size (1..1024); null when no font file could be opened (logged once).
  TTF_Font* Get(bool bold, int pixelSize);
  const Files& FontFiles() const { return files_; }

 private:
  // The face's file in memory, mapped on its first use; the open fonts read from it.
  const MappedFile& Mapped(bool bold);

  Files files_;
  std::unique_ptr<MappedFile> regularFile_;  // declared before fonts_: outlives every font
  std::unique_ptr<MappedFile> boldFile_;
  LruCache<FontPtr> fonts_;
  bool failureLogged_ = false;
};

}  // namespace vornik::render
