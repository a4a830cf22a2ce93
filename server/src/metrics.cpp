/*
 * Counts answered requests and writes the totals in the Prometheus text format. Sessions call
 * request() once per answer, possibly from several threads, and text() reads the same counters
 * when /metrics is fetched. The histogram has no total of its own: the request count serves as
 * both its count and its +Inf bucket.
 */
#include "server/src/metrics.h"

#include <cstdio>

namespace longgu::server {

void Metrics::request(int status, double seconds) {
  ++requests_;
  if (status >= 500)
    ++serverErrors_;
  else if (status >= 400)
    ++clientErrors_;
  // Whole microseconds: 0.0123456 s adds 12345, which text() divides by 1e6 and prints as
  // 0.012345.
  micros_ += static_cast<int64_t>(seconds * 1e6);
  // Buckets are cumulative, as the format demands, so every bound at or above the duration is
  // raised; a duration over all bounds shows only in +Inf.
  for (size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++buckets_[i];
}

std::string Metrics::text() const {
  std::string out;
  char line[160];
  // Formats into the one shared buffer and copies it out at once, so the next call may overwrite
  // it.
  auto add = [&](const char* fmt, auto... args) {
    std::snprintf(line, sizeof line, fmt, args...);
    out += line;
  };
  out += "# HELP longgu_requests_total Requests answered.\n# TYPE longgu_requests_total counter\n";
  add("longgu_requests_total %lld\n", static_cast<long long>(requests_.load()));
  out += "# HELP longgu_request_errors_total Requests answered with an error status.\n";
  out += "# TYPE longgu_request_errors_total counter\n";
  add("longgu_request_errors_total{class=\"4xx\"} %lld\n",
      static_cast<long long>(clientErrors_.load()));
  add("longgu_request_errors_total{class=\"5xx\"} %lld\n",
      static_cast<long long>(serverErrors_.load()));
  out += "# HELP longgu_request_duration_seconds Time from a whole request to its answer.\n";
  out += "# TYPE longgu_request_duration_seconds histogram\n";
  for (size_t i = 0; i < kBuckets.size(); ++i)
    add("longgu_request_duration_seconds_bucket{le=\"%g\"} %lld\n", kBuckets[i],
        static_cast<long long>(buckets_[i].load()));
  add("longgu_request_duration_seconds_bucket{le=\"+Inf\"} %lld\n",
      static_cast<long long>(requests_.load()));
  add("longgu_request_duration_seconds_sum %.6f\n", static_cast<double>(micros_.load()) / 1e6);
  add("longgu_request_duration_seconds_count %lld\n", static_cast<long long>(requests_.load()));
  out += "# HELP longgu_open_connections Connections open now.\n";
  out += "# TYPE longgu_open_connections gauge\n";
  add("longgu_open_connections %lld\n", static_cast<long long>(open_.load()));
  out += "# HELP longgu_refused_connections_total Connections closed at once: over the limit.\n";
  out += "# TYPE longgu_refused_connections_total counter\n";
  add("longgu_refused_connections_total %lld\n", static_cast<long long>(refused_.load()));
  return out;
}

}  // namespace longgu::server
