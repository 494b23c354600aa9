// The front end's pictures as the screens put them together: the result's record disk laid over a song's label
// leaves the label's middle in view and rings it with vinyl.
#include "desktop_fixture.h"
#include "engine/ui/ui.h"
#include "ui_helpers.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

class FrontArt : public DesktopTest {
 protected:
  Image& picture(GameObject& canvas, const char* name, Rect r) {
    auto& image = make_box(canvas, name, r).add_component<Image>();
    std::string error;
    image.sprite = e->resources().load<Sprite>(name, &error);
    EXPECT_TRUE(image.sprite) << error;
    return image;
  }
};

}  // namespace

TEST_F(FrontArt, TheRecordDiskFramesEverySongsLabelWithoutHidingItsMiddle) {
  open(600, 600);
  GameObject& canvas = make_canvas();
  const Rect disk{44, 44, 512, 512};
  const Vec2 centre{300, 300};
  // In the label's window (radius 170 of 256) but clear of the spindle hole; then on the vinyl (radius 220).
  const Vec2 window_spot = centre + Vec2{90, 60}, vinyl_spot = centre + Vec2{0, -220};
  for (const char* song : {"SongImage/Disk_0", "SongImage/Disk_1", "SongImage/Disk_2", "SongImage/Disk_3",
                           "SongImage/Disk_4"}) {
    SCOPED_TRACE(song);
    Image& label = picture(canvas, song, disk);
    Picture alone = draw();
    Image& frame = picture(canvas, "UI/RecordDisk", disk);
    Picture framed = draw();
    EXPECT_TRUE(close_to(framed.at(window_spot), alone.at(window_spot), 2)) << "the frame covers the label's middle";
    Rgb vinyl = framed.at(vinyl_spot);
    EXPECT_LT((vinyl.r + vinyl.g + vinyl.b) / 3, 60) << "no dark vinyl (or its grooves) around the label";
    EXPECT_FALSE(close_to(vinyl, alone.at(vinyl_spot), 10));
    e->destroy_immediate(label.game_object());
    e->destroy_immediate(frame.game_object());
  }
}
