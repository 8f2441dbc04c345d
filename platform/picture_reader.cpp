// The row reader of a picture that is decoded whole: its rows copied out one after another.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/picture.h"

namespace qm::platform {

namespace {

class WholePictureReader final : public PictureReader {
 public:
  explicit WholePictureReader(Picture picture) : picture_(std::move(picture)) {
    shape_ = {picture_.orientation,
              picture_.stored,
              {picture_.pixels.Width(), picture_.pixels.Height()},
              picture_.taken};
  }
  const PictureShape& Shape() const override { return shape_; }
  void ReadRow(Pixel* row) override {
    if (next_ >= picture_.pixels.Height()) throw PictureError("no more rows in the picture");
    const Pixel* from = picture_.pixels.Row(next_++);
    std::copy(from, from + picture_.pixels.Width(), row);
  }

 private:
  Picture picture_;
  PictureShape shape_;
  int next_ = 0;
};

}  // namespace

std::unique_ptr<PictureReader> ReaderOfWholePicture(Picture picture) {
  return std::make_unique<WholePictureReader>(std::move(picture));
}

}  // namespace qm::platform
