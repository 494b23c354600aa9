/*
 * Fills the clear panel from the shared Judgement state and the Songinfo on the "SongPlayer"
 * object, and sets up small display components. ScoreCounter writes the counts once in start,
 * while update recomputes the percentage every frame. Two routines begun in start run side by
 * side: one reveals the way back, the other turns the percentage into a rank mark. The rank
 * routine relies on update having run before its one-second wait ends.
 */
#include "stage/result.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/tween/tweens.h"
#include "player/user_data.h"
#include "stage/rules.h"
#include "stage/song.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

using player::UserDataManager;

// Dealy invokes the rate operations by these strings, so a name changed here must change in its
// table too.
void ScoreCounter::reflect(Reflect<ScoreCounter>& r) {
  r.name("ScoreCounter")
      .field("EndScore", &ScoreCounter::EndScore)
      .field("CoolCount", &ScoreCounter::CoolCount)
      .field("GoodCount", &ScoreCounter::GoodCount)
      .field("BadCount", &ScoreCounter::BadCount)
      .field("MissCount", &ScoreCounter::MissCount)
      .field("NowCombo", &ScoreCounter::NowCombo)
      .field("Rate", &ScoreCounter::Rate)
      .field("Songname", &ScoreCounter::Songname)
      .field("Author", &ScoreCounter::Author)
      .field("GotoSelect", &ScoreCounter::GotoSelect)
      .field("JudgeLocation", &ScoreCounter::JudgeLocation)
      .field("delay", &ScoreCounter::delay)
      .field("Rank", &ScoreCounter::Rank)
      .operation("rateS", &ScoreCounter::rateS)
      .operation("rateA", &ScoreCounter::rateA)
      .operation("rateB", &ScoreCounter::rateB)
      .operation("rateC", &ScoreCounter::rateC)
      .operation("rateD", &ScoreCounter::rateD)
      .operation("rateE", &ScoreCounter::rateE)
      .operation("rateF", &ScoreCounter::rateF)
      .routine("OpenMenu", &ScoreCounter::OpenMenu)
      .routine("Dealy", &ScoreCounter::Dealy);
}

namespace {
void set_text(const Ref<Text>& t, std::string s) {
  if (Text* text = t.get()) text->text = std::move(s);
}
}  // namespace

void ScoreCounter::start() {
  if (GameObject* o = engine().find("SongPlayer")) songinfo = o->get_component<Songinfo>();
  Songinfo* song = songinfo.get();
  std::string picture = song && !song->imagelocation.empty() ? song->imagelocation : default_picture;
  std::string why;
  prefab = engine().resources().load<Template>(picture, &why);
  // Hidden before the early return below, so without a Judgement it stays hidden: OpenMenu, which
  // shows it again, is then not started.
  if (GameObject* g = GotoSelect.get()) g->set_active(false);
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  // A picture path that names no resource leaves the picture out; the scores still show.
  if (prefab) {
    GameObject* at = JudgeLocation.get();
    Vec3 p = at ? at->transform().position() : transform().position();
    if (GameObject* shot = engine().instantiate(*prefab, p, Quat{}, &game_object())) {
      Shoot = shot;
      shot->transform().set_local_scale({j.resolution, j.resolution, 1});
    }
  } else {
    engine().log().warning("No result picture \"" + picture + "\": " + why, game_object());
  }
  start_routine(OpenMenu());
  set_text(EndScore, std::to_string(j.nowscore));
  set_text(CoolCount, std::to_string(j.coolcount));
  set_text(GoodCount, std::to_string(j.goodcount));
  set_text(BadCount, std::to_string(j.badcount));
  set_text(NowCombo, std::to_string(j.nowcombo));
  // A count of -1 is shown as 0, and the 0 is written back to the shared state, so later readers
  // see it as well.
  if (j.misscount == -1) j.misscount = 0;
  set_text(MissCount, std::to_string(j.misscount));
  if (song) {
    set_text(Songname, song->Songname);
    set_text(Author, song->Author);
  }
  start_routine(Dealy());
}

Routine ScoreCounter::OpenMenu() {
  // Counted in real time. With the default delay of 5.5, Dealy's mark comes after 1 + 5.5 = 6.5
  // seconds, together with this one while both clocks run alike.
  co_await wait_real_seconds(6.5);
  if (GameObject* g = GotoSelect.get()) g->set_active(true);
}

Routine ScoreCounter::Dealy() {
  // Percentage is 0 until update has run; read at once it would give index 6, the F mark.
  co_await wait_seconds(1);
  chosen_rank = rank_index(Percentage);
  if (chosen_rank < 0) co_return;  // no maximum and no score: no rank fits
  // The order must match rank_index: 0 is rateS, 6 is rateF.
  static const char* operations[] = {"rateS", "rateA", "rateB", "rateC", "rateD", "rateE", "rateF"};
  invoke(operations[chosen_rank], delay);
}

void ScoreCounter::update() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  MaxScore = static_cast<float>(j.totalscore);
  // Kept unrounded for the rank: 94.96 is displayed as 95 but gives index 1, A, since rank_index
  // asks for 95 or more for S.
  Percentage = static_cast<float>(j.nowscore) / static_cast<float>(j.totalscore) * 100.f;
  MinScore = static_cast<float>(j.nowscore);
  rate = round_rate(Percentage);
  set_text(Rate, rate_text(rate));
}

void ScoreCounter::show_rank(int index) {
  // The cast turns a negative index into a huge one, so a single comparison refuses both ends.
  if (static_cast<size_t>(index) < Rank.size())
    if (GameObject* mark = Rank[index].get()) {
      mark->set_active(true);
      engine().audio().board().play_cue("RankSting");
    }
}

void MyScore::reflect(Reflect<MyScore>& r) {
  r.name("MyScore").field("Score", &MyScore::Score).field("Songnumber", &MyScore::Songnumber);
}

void MyScore::start() {
  const auto& scores = UserDataManager::Instance().User().SongScoreList;
  // A song number outside the stored list, negative or past its end, shows 0 instead of reading
  // beyond it.
  int score = Songnumber >= 0 && static_cast<size_t>(Songnumber) < scores.size() ? scores[Songnumber] : 0;
  set_text(Score, std::to_string(score));
}

void Cool::awake() {
  transform().set_local_scale({});
  engine().tweens().scale_to(game_object(), Vec3::one() * 2, 0.01f).set_delay(1);
}

void Songname::reflect(Reflect<Songname>& r) {
  r.name("Songname").field("songname", &Songname::songname).field("aurthor", &Songname::aurthor);
}

void Songname::start() {
  if (GameObject* o = engine().find("SongPlayer")) songinfo = o->get_component<Songinfo>();
  if (Songinfo* s = songinfo.get()) {
    set_text(songname, s->Songname);
    set_text(aurthor, s->Author);
  }
}

void Disk::update() {
  if (!animator_) animator_ = game_object().get_component<Animator>();
  Animator* a = animator_.get();
  if (!a) return;
  GameObject* pop = diskpop.get();
  // An unset pop-up counts as closed. The state is asked for again every frame, so the disk
  // follows the pop-up without an event.
  a->play(pop && pop->active_self() ? "diskopen" : "diskstop");
}

void RectSize::reflect(Reflect<RectSize>& r) { r.name("RectSize").field("Ws", &RectSize::Ws).field("Ht", &RectSize::Ht); }

void RectSize::start() {
  rectTransform = game_object().get_component<RectTransform>();
  if (RectTransform* rt = rectTransform.get()) rt->set_size({static_cast<float>(Ws), static_cast<float>(Ht)});
}

void UIScaleIUp::on_enable() {
  // Resetting y to 0 on each enable makes the growth replay every time, not just the first.
  transform().set_local_scale({1, 0, 1});
  engine().tweens().scale_axis_to(game_object(), Axis::Y, 1, 0.5f);
}

}  // namespace cadence::stage
