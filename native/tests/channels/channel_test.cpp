/*
 * Checks how a port turns a channel reference into a channel, and how messages sent through it
 * come out. The port gets two callables: the first is handed tasks to run, the second receives
 * label, channel id, index and message. One test runs tasks on the spot, the other queues them,
 * which pulls sending and delivery apart.
 */
#include "channels/channel.hpp"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace torvane {
namespace {

using nlohmann::json;

struct delivered {
  std::string label;
  std::uint64_t channel;
  std::uint64_t index;
  json message;
};

TEST(ChannelPort, OpensOnlyAChannelReference) {
  const channel_port port{[](task t) { t(); }, [](auto &&...) {}};
  EXPECT_TRUE(port.open("main", json{{"__channel__", 3}}));
  // The number must be a non-negative integer and the key must stand alone.
  for (const auto &bad : {json(3), json{{"__channel__", -1}}, json{{"__channel__", "3"}},
                          json{{"__channel__", 3}, {"x", 1}}, json::object(), json()}) {
    EXPECT_FALSE(port.open("main", bad)) << bad.dump();
  }
}

TEST(Channel, IndexesMessagesInSendOrderAcrossThreads) {
  std::vector<task> queue;
  std::mutex lock;
  std::vector<delivered> out;
  const channel_port port{
      [&](task t) {
        const std::scoped_lock guard{lock};
        queue.push_back(std::move(t));
      },
      [&](const std::string &label, std::uint64_t id, std::uint64_t index, const json &message) {
        out.push_back({label, id, index, message});
      }};
  const auto ch = port.open("positions-mini", json{{"__channel__", 9}}).value();
  std::thread sender{[&] {
    for (int i = 0; i < 100; ++i) {
      ch.send(json{{"n", i}});
    }
  }};
  sender.join();
  // The tasks run here, on the test's own thread after the join, so `out` needs no lock. Message
  // {"n": 42} must arrive with index 42.
  for (auto &t : queue) {
    t();
  }
  ASSERT_EQ(out.size(), 100U);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].label, "positions-mini");
    EXPECT_EQ(out[i].channel, 9U);
    EXPECT_EQ(out[i].index, i);
    EXPECT_EQ(out[i].message["n"], static_cast<int>(i));
  }
}

} // namespace
} // namespace torvane
