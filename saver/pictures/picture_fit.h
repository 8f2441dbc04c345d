// A picture of the user's own on the show's frame: where it goes (pure geometry), the resampling
// that puts it there upright and sharp, and the whole preparation of a frame from a file.
//
// The frame has the screen's size and is black where the picture does not reach, so the effects
// reveal it exactly as they reveal the embedded photographs.
#pragma once

#include <stop_token>
#include <string>

#include "platform/picture.h"
#include "platform/random.h"
#include "platform/surface.h"

namespace qm::saver {

using platform::PictureSize;
using platform::Rect;

// Every mode shows the whole picture, in proportion; none crops. Fit ("Scale the images so they
// fill the screen"): as large as the screen allows, enlarged or shrunk, centred on black.
// OwnSize (that setting off): at its own size where it fits on the screen, else as Fit does,
// centred. RandomPosition: fitted into the placement region (800 x 600) and put at a random place
// on the screen.
enum class FitMode { Fit, OwnSize, RandomPosition };

// The mode that the show's two placement settings ask for (the random position wins, as when
// the settings are loaded).
FitMode FitModeFor(bool stretchImagesToFit, bool randomImagePosition);

// A window of the upright picture, in its full-size pixels (the whole picture for every mode; a
// part of it where DrawPicture is asked for one).
struct PictureWindow {
  double left = 0, top = 0, width = 0, height = 0;
};

struct FitPlan {
  Rect dest;               // the screen pixels the picture covers, all on the screen
  PictureWindow source;    // the part of the picture shown there, in proportion with dest
  PictureSize room{1, 1};  // RandomPosition: how many places dest's left and top can take
};

// Where `picture` (its upright size) goes on `screen`. RandomPosition gives dest at (0, 0) and
// the room to draw from: x := R(room.width), y := R(room.height), then MovedTo. An empty picture
// or screen gives an empty dest.
FitPlan PlanFit(PictureSize picture, PictureSize screen, FitMode mode,
                PictureSize placementRegion = {800, 600});

// The plan with dest's top-left corner at (x, y).
FitPlan MovedTo(FitPlan plan, int x, int y);

// Draws `source` of `picture` (turned upright by its orientation, whatever its reduction) onto
// `dest` of `frame`, resampled with a Lanczos-3 kernel, widened by the ratio where it shrinks.
// Parts of dest outside the frame are cut away with the matching part of the source.
void DrawPicture(platform::Surface& frame, const Rect& dest, const platform::Picture& picture,
                 const PictureWindow& source);

// The screen a frame is made for and how pictures are placed on it.
struct FrameRequest {
  PictureSize screen;
  FitMode mode = FitMode::Fit;
  PictureSize placementRegion{800, 600};
  friend bool operator==(const FrameRequest&, const FrameRequest&) = default;
};

// The whole upright picture's size at the scale at which `request` shows it, rounded up: what a
// reduced decode must cover so that every shown pixel has its source.
PictureSize DecodeSizeFor(PictureSize upright, const FrameRequest& request);

// Decodes `path` at the size it is shown and makes `frame` the screen's size, black, with the
// picture placed as `request` says (random draws only for RandomPosition, once the file has
// opened as a picture). The rows are drawn as they are decoded, so a photograph never exists
// whole in memory. Returns where the picture lies. Throws platform::PictureError for a file that
// cannot be shown, or once `stop` is requested: with `frame` unchanged when the file's beginning
// is at fault, possibly with part of the picture drawn when damage turns up further on.
Rect PrepareFrame(const std::string& path, const FrameRequest& request, platform::Random& random,
                  platform::Surface& frame, std::stop_token stop = {});

// PrepareFrame that also gives what the file says of the picture (its sizes, its orientation,
// the day it was taken) in `shape`.
Rect PrepareFrameWithShape(const std::string& path, const FrameRequest& request,
                           platform::Random& random, platform::Surface& frame, std::stop_token stop,
                           platform::PictureShape& shape);

}  // namespace qm::saver
