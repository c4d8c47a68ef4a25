// A deterministic stand-in for libFuzzer where the compiler has none (g++): feeds the
// fuzz target inputs made from profile-shaped seeds by random mutations with a fixed
// seed, for a bounded number of iterations, so every build runs the fuzz body. A slow
// (sanitized, unoptimized) build stops at the time budget: it runs a prefix of the same
// sequence of inputs.
//   profile_fuzz [--iterations=N] [--seed=S] [--seconds=T]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

const char* const kSeeds[] = {
    "[Alarm]\nAlarmTime=07:30\nReminderText=Coffee\n\n[Icon]\nX=120\nY=-4\nHideIcon=No\n",
    "\xEF\xBB\xBF[Icon]\r\nX = 5 \r\n; note\r\n[icon]\r\nX=6\r\n",
    "; comment\n# other\n[Sound]\nHourlyWavFile=\nAlarmWavFile=/tmp/a.wav\n[Sound]\nX=1",
    "[A]\nK=1\nK=2\n[B]\nK=3\n[A]\nK=4\n",
    "garbage without structure = but an equals\n[unclosed\n]=x\n=novalue\n",
};

const char* const kTokens[] = {"[", "]", "=", "\n", "\r\n", "\r", ";", "#", " ", "\t",
                               "\xEF\xBB\xBF", "Icon", "X", "alarm", "hideicon", "K"};

std::string mutate(std::mt19937& random, std::string input) {
  const int steps = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < steps; ++i) {
    const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
    switch (random() % 6) {
      case 0:  // a random byte, NUL and high bytes included
        input.insert(at, 1, static_cast<char>(random() % 256));
        break;
      case 1:
        input.insert(at, kTokens[random() % (sizeof kTokens / sizeof kTokens[0])]);
        break;
      case 2:  // a long run, longer than any kept prefix the target picks
        input.insert(at, std::string(40 + random() % 120, "ax=]["[random() % 5]));
        break;
      case 3:
        if (!input.empty()) input.erase(at, random() % 16);
        break;
      case 4:
        if (!input.empty()) input[at % input.size()] ^= static_cast<char>(1u << (random() % 8));
        break;
      default:  // repeat a piece, making duplicate sections and keys
        if (!input.empty()) {
          const std::size_t from = random() % input.size();
          input.insert(at, input.substr(from, random() % 64));
        }
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  long iterations = 100000;
  unsigned seed = 20261222;
  double seconds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--iterations=", 13) == 0) iterations = std::atol(argv[i] + 13);
    else if (std::strncmp(argv[i], "--seed=", 7) == 0) seed = static_cast<unsigned>(std::atol(argv[i] + 7));
    else if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
  }
  std::mt19937 random(seed);
  std::vector<std::string> pool(std::begin(kSeeds), std::end(kSeeds));
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  long i = 0;
  for (; i < iterations && std::chrono::steady_clock::now() < deadline; ++i) {
    std::string input = mutate(random, pool[random() % pool.size()]);
    if (input.size() > 4096) input.resize(4096);
    // Two leading bytes steer the target (kept-prefix length and which names it uses).
    input.insert(0, 1, static_cast<char>(random() % 256));
    input.insert(0, 1, static_cast<char>(random() % 256));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    // Inputs feed later mutations, so structure accumulates across iterations.
    if (pool.size() < 256) pool.push_back(input.substr(2));
    else pool[random() % pool.size()] = input.substr(2);
  }
  std::printf("profile fuzz: %ld inputs, seed %u, no fault\n", i, seed);
  return 0;
}
