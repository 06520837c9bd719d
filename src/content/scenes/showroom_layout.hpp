// The garage showroom's screen layout for any window: where the menu's widgets stand, where the
// camera stands for each stage so that the car or the track fills the free middle of the screen,
// and where the two world labels under the camera go. A pure function of the screen size, so
// every aspect ratio (4:3 to 21:9, and portrait) is checked without a window.
//
// Wide screens (4:3 and wider) keep the choices in two side panels, the title and the subtitle
// above them and the browsing buttons below; narrow and portrait screens stack the panels at the
// bottom under the showcase.
#pragma once

#include <string>
#include <vector>

#include "platform/immediate_gui.hpp"
#include "platform/math.hpp"

namespace gr {

/// A fixed-size widget rectangle as Place() takes it (reference pixels).
struct WidgetPlacement {
  std::string name;
  Vec2 anchor{0.5f, 0.5f}, pivot{0.5f, 0.5f}, offset{0.0f}, size{0.0f};
};

/// FollowCamera settings that frame one stage's showcase.
struct StageFraming {
  float distance = 7.5f, height = 2.6f, lookHeight = 1.1f;
};

/// A world label riding on the camera rig: its local position and font size.
struct RigLabelPlacement {
  Vec3 localPosition{0.0f};
  float fontSize = 48.0f;
};

/// What a showcase of a stage looks like to the framing: points of its outline relative to the
/// showcase object, in the object's axes (the camera looks along its +Z), and how steeply the
/// camera looks down at it (degrees).
struct ShowcaseExtent {
  std::vector<Vec3> outline;
  float pitch = 12.0f;
};
/// A car on the turntable (any car, at any turn), and a track's model on the map table.
const ShowcaseExtent& CarShowcaseExtent();
const ShowcaseExtent& TrackShowcaseExtent();

struct ShowroomLayout {
  bool stacked = false;  // panels under the showcase (narrow and portrait screens)
  /// The canvas's reference height: the UI scale is the screen height over it.
  float canvasReferenceHeight = 720.0f;
  float uiScale = 1.0f;
  /// Vertical field of view of the showroom camera, degrees.
  float fieldOfView = 50.0f;
  std::vector<WidgetPlacement> widgets;
  StageFraming car, track;
  RigLabelPlacement title, subtitle;
  /// Screen pixels the showcase may fill: clear of every widget and of the two labels.
  PixelRect freeArea;

  const WidgetPlacement* Find(const std::string& name) const;
};

/// The layout for a screen of `width` x `height` pixels (a size of 0 counts as 1).
ShowroomLayout LayoutShowroom(int width, int height);

/// The FollowCamera settings (distance behind, height above and look height over the showcase
/// object) that show the whole of `extent`, as large as it goes, inside `area` of a `width` x
/// `height` screen with the vertical field of view `fovDegrees`.
StageFraming FrameShowcase(const ShowcaseExtent& extent, const PixelRect& area, float width, float height,
                           float fovDegrees);

}  // namespace gr
