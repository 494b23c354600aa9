// The paging scroll view: lays the children of a scroll view's content out as pages side by side, steps between
// them with previous and next buttons (a held button steps again every `minClickTime`), glides to the page on
// show, and remembers that page under a stored-settings key per screen.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/resources.h"
#include "engine/ui/ui.h"

namespace cadence::frontend {

class ScrollSnapRect : public Component {
 public:
  static void reflect(Reflect<ScrollSnapRect>& r);

  int startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  int fastSwipeThresholdDistance = 100;
  float decelerationRate = 10;  // glide speed factor per second
  Ref<Button> prevButton;
  Ref<Button> nextButton;
  Resource<Sprite> unselectedPage;
  Resource<Sprite> selectedPage;
  Ref<GameObject> pageSelectionIcons;  // one indicator image per page
  int _fastSwipeThresholdMaxLimit = 0;
  Ref<ScrollRect> _scrollRectComponent;
  Ref<RectTransform> _scrollRectRect;
  Ref<RectTransform> _container;  // the pages are its children
  bool isSongSelect = false;
  bool isInfinityMode = false;
  bool isClick = false;  // the next button is held
  bool isDlick = false;  // the previous button is held
  float clickTime = 0;
  float dlickTime = 0;
  float minClickTime = 0.2f;
  bool StorySlot = false;
  bool _horizontal = true;
  int _pageCount = 0;
  int _currentPage = 0;
  int myPage = 0;
  int _savePage = 0;
  bool _lerp = false;
  Vec2 _lerpTo{};
  std::vector<Vec2> _pagePositions;  // the content position that shows page i
  Vec2 _startPosition{};
  bool _showPageSelection = false;
  int _previousPageSelectionIndex = -1;
  std::vector<Ref<Image>> _pageSelectionImages;

  // "lastsong", "lastinfinity" or "lastmovie", by the screen's flags.
  std::string page_key() const;

  void awake() override;
  void start() override;
  void update() override;

  void NextScreen();
  void PreviousScreen();
  void NextScreenHold() { isClick = true; }
  void NextScreenUp() { isClick = false; }
  void NextDcreenHold() { isDlick = true; }
  void NextDcreenUp() { isDlick = false; }
  void StorySlotTrue() { StorySlot = true; }
  // Stores the page on show under the screen's key and writes the stored settings out.
  void LastPosition();

  void SetPagePositions();
  void SetPage(int i);
  void LerpToPage(int i);
  void InitPageSelection();
  void SetPageSelection(int i);
  int GetNearestPage() const;

 private:
  int clamp_page(int i) const;
};

}  // namespace cadence::frontend
