// One headless frame of a scene of N nodes, each running a looping move, a rotation, an eased
// pulse and a one-second timer: the cost per node and frame of the action manager and the
// scheduler together (no drawing). Also the cost of removing nodes that still run actions.
#include <benchmark/benchmark.h>

#include "engine/actions/actions.h"
#include "engine/core/scene.h"
#include "engine/services/log.h"
#include "engine/testing/test_driver.h"

namespace {

using namespace eng;

void BM_FrameOfBusyNodes(benchmark::State& state) {
  setLogToStderr(false);
  const auto count = static_cast<int>(state.range(0));
  TestDriver driver;
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  int ticks = 0;
  for (int i = 0; i < count; ++i) {
    auto n = Node::create();
    n->setPosition(static_cast<float>(i % 1024), static_cast<float>(i % 768));
    scene->addChild(n);
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0}))));
    n->runAction(RepeatForever::create(RotateBy::create(2, 360)));
    n->runAction(
        RepeatForever::create(Sequence::create(EaseBackOut::create(ScaleTo::create(0.3f, 1.2f)),
                                               EaseSineIn::create(ScaleTo::create(0.3f, 1)))));
    n->schedule([&ticks](float) { ++ticks; }, 1.0f, "tick");
  }
  driver.stepFrames(1);  // the first frame starts everything
  for (auto _ : state) driver.stepFrames(1);
  benchmark::DoNotOptimize(ticks);
  const double nodeFrames = static_cast<double>(state.iterations()) * count;
  state.SetItemsProcessed(static_cast<int64_t>(nodeFrames));
  // Shown in seconds with an SI prefix, e.g. "40n" is 40 ns per node and frame.
  state.counters["per_node_frame"] =
      benchmark::Counter(nodeFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfBusyNodes)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Removing N nodes with running actions: each removal must cost its own actions, not N.
void BM_RemoveNodesWithActions(benchmark::State& state) {
  setLogToStderr(false);
  const auto count = static_cast<int>(state.range(0));
  TestDriver driver;
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  driver.stepFrames(1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count; ++i) {
      auto n = Node::create();
      scene->addChild(n);
      n->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
      n->runAction(DelayTime::create(5));
    }
    state.ResumeTiming();
    scene->removeAllChildren();
  }
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoveNodesWithActions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
