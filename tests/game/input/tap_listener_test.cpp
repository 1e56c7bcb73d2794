#include <gtest/gtest.h>

#include "engine/app/engine.h"
#include "game/input/tap_listener.h"

using engine::GameObject;

namespace {

// A site with a tap area, as the crop field and the market are.
class Site : public engine::Component, public TapListener::Target {
 public:
  int* taps = nullptr;
  void OnAreaTap() override { ++*taps; }
  TapLink link;
};

// The area is a separate object: either end may go first.
class TapListenerTest : public ::testing::Test {
 protected:
  TapListenerTest() {
    siteObject = engine.GetScene().CreateObject("Site");
    site = siteObject->AddComponent<Site>();
    site->taps = &taps;
    area = engine.GetScene().CreateObject("Area");
    listener = &TapListener::Attach(*area, *site, site->link);
  }

  engine::Engine engine;
  int taps = 0;
  GameObject* siteObject = nullptr;
  Site* site = nullptr;
  GameObject* area = nullptr;
  TapListener* listener = nullptr;
};

TEST_F(TapListenerTest, HandsTapsToItsTarget) {
  EXPECT_EQ(listener->GetTarget(), site);
  EXPECT_EQ(site->link.Listener(), listener);
  listener->OnTap();
  listener->OnTap();
  EXPECT_EQ(taps, 2);
}

TEST_F(TapListenerTest, ATargetThatIsGoneGetsNoTap) {
  engine.GetScene().Destroy(siteObject);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(listener->GetTarget(), nullptr);
  listener->OnTap();  // the sanitizers catch any reach into the freed site
  EXPECT_EQ(taps, 0);
}

TEST_F(TapListenerTest, AListenerThatIsGoneClearsTheTargetsEnd) {
  engine.GetScene().Destroy(area);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(site->link.Listener(), nullptr);
  site->link.Reset();  // nothing left to unhook
  engine.GetScene().Destroy(siteObject);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(taps, 0);
}

TEST_F(TapListenerTest, AttachingAgainUnhooksTheFirstListener) {
  GameObject* other = engine.GetScene().CreateObject("Other");
  TapListener& second = TapListener::Attach(*other, *site, site->link);
  EXPECT_EQ(site->link.Listener(), &second);
  listener->OnTap();
  EXPECT_EQ(taps, 0);
  second.OnTap();
  EXPECT_EQ(taps, 1);
}

}  // namespace
