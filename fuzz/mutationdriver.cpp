// SPDX-License-Identifier: MIT
// A seeded mutation loop for compilers without libFuzzer. It takes libFuzzer's command line
// (-runs=N -seed=S -max_len=L, then folders of seed inputs), feeds every seed to the target
// as it is, then N inputs made from seeds by a few random edits each: bytes flipped, set,
// inserted, erased, repeated or copied, and pieces of two seeds joined. The same seed gives
// the same inputs. Without coverage feedback it finds less than libFuzzer, but it runs the
// same target on the same seeds under the sanitizers of any build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

// Bytes that mean something to the targets: SQL punctuation and quotes, and the values that
// sit on the edges of counts and sizes.
const uint8_t interesting[] = {'\'', '"',  '(',  ')',  ',',  ';',  ':',  '.',  '|', '-', '/',
                               '*',  '&',  '@',  '%',  '\n', ' ',  '0',  '9',  'e', 'E', 0,
                               1,    0x7f, 0x80, 0xff, 0xfe, 0x10, 0x20, 0x40, 'B', 'M'};

std::vector<Input> readSeeds(const std::vector<std::string> &folders)
{
    std::vector<Input> seeds;
    for (const std::string &folder : folders) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (error)
            std::fprintf(stderr, "mutationdriver: cannot read %s: %s\n", folder.c_str(),
                         error.message().c_str());
    }
    if (seeds.empty())
        seeds.emplace_back();
    return seeds;
}

class Mutator
{
public:
    Mutator(uint64_t seed, size_t maxLength) : m_random(seed), m_maxLength(maxLength) {}

    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    void mutate(Input &input, const std::vector<Input> &seeds)
    {
        switch (below(8)) {
        case 0: // flip a bit
            if (!input.empty())
                input[below(input.size())] ^= uint8_t(1u << below(8));
            break;
        case 1: // set a byte to an interesting value
            if (!input.empty())
                input[below(input.size())] = interesting[below(sizeof interesting)];
            break;
        case 2: // insert an interesting byte
            input.insert(input.begin() + std::ptrdiff_t(below(input.size() + 1)),
                         interesting[below(sizeof interesting)]);
            break;
        case 3: { // erase a run
            if (input.empty())
                break;
            const size_t at = below(input.size());
            const size_t length = 1 + below(std::min<size_t>(16, input.size() - at));
            input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + length));
            break;
        }
        case 4: { // repeat a run (nesting, long names)
            if (input.empty())
                break;
            const size_t at = below(input.size());
            const size_t length = 1 + below(std::min<size_t>(8, input.size() - at));
            const Input run(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + length));
            for (size_t times = 1 + below(64); times > 0; --times)
                input.insert(input.begin() + std::ptrdiff_t(at), run.begin(), run.end());
            break;
        }
        case 5: { // copy a run elsewhere
            if (input.empty())
                break;
            const size_t from = below(input.size());
            const size_t length = 1 + below(input.size() - from);
            const Input run(input.begin() + std::ptrdiff_t(from),
                            input.begin() + std::ptrdiff_t(from + length));
            input.insert(input.begin() + std::ptrdiff_t(below(input.size() + 1)), run.begin(), run.end());
            break;
        }
        case 6: { // join a piece of another seed
            const Input &other = seeds[below(seeds.size())];
            if (other.empty())
                break;
            const size_t from = below(other.size());
            const size_t length = 1 + below(other.size() - from);
            input.insert(input.begin() + std::ptrdiff_t(below(input.size() + 1)),
                         other.begin() + std::ptrdiff_t(from), other.begin() + std::ptrdiff_t(from + length));
            break;
        }
        default: // a random byte anywhere
            if (!input.empty())
                input[below(input.size())] = uint8_t(below(256));
            break;
        }
        if (input.size() > m_maxLength)
            input.resize(m_maxLength);
    }

private:
    std::mt19937_64 m_random;
    size_t m_maxLength;
};

bool flag(const char *arg, const char *name, unsigned long long &value)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0)
        return false;
    value = std::strtoull(arg + length, nullptr, 10);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long long runs = 10000, seed = 1, maxLength = 4096;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (!flag(argv[i], "-runs=", runs) && !flag(argv[i], "-seed=", seed) &&
            !flag(argv[i], "-max_len=", maxLength) && argv[i][0] != '-')
            folders.emplace_back(argv[i]);
    }
    const std::vector<Input> seeds = readSeeds(folders);
    for (const Input &input : seeds)
        LLVMFuzzerTestOneInput(input.data(), input.size());

    Mutator mutator(seed, maxLength);
    for (unsigned long long run = 0; run < runs; ++run) {
        Input input = seeds[mutator.below(seeds.size())];
        for (size_t edits = 1 + mutator.below(6); edits > 0; --edits)
            mutator.mutate(input, seeds);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("mutationdriver: %zu seeds, %llu mutated inputs, no fault\n", seeds.size(), runs);
    return 0;
}
