// The media embedded in the executable and the temporary files made from them.
#pragma once

#include <string>
#include <string_view>

namespace qm::saver {

// Temporary file names, all in GetTempDirectory().
std::string PictureFileName(int n);  // "l3jvbfr9a<n>.jpg", n = 1 ... 20
std::string SongFileName(int n);     // "b39fjxdaa<n>.mid", n = 1 ... 4
std::string FlagsFileName();         // "flags.bmp"

// Writes the raw bytes of one resource to FileName, replacing any file of that name (even a
// read-only one). A missing resource writes nothing and is no error; only the types "PNG", "JPG",
// "BMP" and "MID" are written. Errors creating or writing the file throw std::runtime_error.
void ExtractResourceToFile(std::string_view ResName, const std::string& FileName,
                           std::string_view ResType);

// Writes the twenty pictures, the flag strip and the four songs. On any error it deletes what
// it wrote (DeleteMedia) and returns false; the show then closes without a message.
bool ExtractMedia();

// Deletes those files; missing or undeletable files are skipped silently. The temporary folder of
// the process's own (when it has one) goes with them. A program that ends through exit() between
// the two deletes the media on its way out.
void DeleteMedia();

}  // namespace qm::saver
