/*
 * Request and connection tallies that many threads can bump without a lock, since every counter is
 * its own atomic. A reader can therefore see one counter already updated and a related one not
 * yet.
 */
#pragma once
// Counters of the HTTP front, written in the Prometheus text format by GET /metrics.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace longgu::server {

class Metrics {
 public:
  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1.0,  5.0};

  void request(int status, double seconds);
  void connectionOpened() { ++open_; }
  // Call once for each connectionOpened(), or the open count drifts.
  void connectionClosed() { --open_; }
  void connectionRefused() { ++refused_; }
  int64_t openConnections() const { return open_.load(); }
  int64_t requests() const { return requests_.load(); }

  std::string text() const;

 private:
  std::atomic<int64_t> requests_{0}, clientErrors_{0}, serverErrors_{0}, open_{0}, refused_{0};
  std::atomic<int64_t> micros_{0};
  std::array<std::atomic<int64_t>, kBuckets.size()> buckets_{};
};

}  // namespace longgu::server
