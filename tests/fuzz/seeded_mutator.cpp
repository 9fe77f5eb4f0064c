#include "seeded_mutator.h"

#include <algorithm>

namespace {

// Kept bases at the most; a new one then takes the place of an old one.
constexpr size_t kKeptBases = 256;

} // namespace

SeededMutator::SeededMutator(std::vector<std::string> seeds, uint64_t seed, std::string fallback, size_t largestBase,
                             size_t largestInput)
    : m_seeds(std::move(seeds)), m_random(seed), m_largestBase(largestBase), m_largestInput(largestInput)
{
    if (m_seeds.empty())
        m_seeds.push_back(std::move(fallback));
}

void SeededMutator::Keep(const std::string& input)
{
    if (input.size() > m_largestBase)
        return;
    if (m_kept.size() < kKeptBases)
        m_kept.push_back(input);
    else
        m_kept[Below(m_kept.size())] = input;
}

void SeededMutator::ChangeSeveralTimes(std::string& input)
{
    for (size_t count = 1 + Below(4); count > 0; --count)
        MutateOnce(input);
}

void SeededMutator::Mutate(std::string& input, uint64_t seed)
{
    Reseed(seed);
    ChangeSeveralTimes(input);
}

std::string SeededMutator::Next()
{
    std::string input = AnyBase();
    ChangeSeveralTimes(input);
    if (input.size() > m_largestInput)
        input = AnySeed();
    return input;
}

void SeededMutator::ChangeBytes(size_t kind, std::string& input, const std::string& telling, size_t maxInserted)
{
    switch (kind) {
    case 0: // flip a bit
        if (!input.empty())
            input[Below(input.size())] ^= static_cast<char>(1 << Below(8));
        break;
    case 1: // set a byte to a telling value or any value
        if (!input.empty())
            input[Below(input.size())] = Below(2) ? telling[Below(telling.size())] : static_cast<char>(Below(256));
        break;
    case 2: { // insert a few bytes
        std::string bytes;
        for (size_t n = 1 + Below(maxInserted); n > 0; --n)
            bytes.push_back(static_cast<char>(Below(256)));
        input.insert(Below(input.size() + 1), bytes);
        break;
    }
    case 3: // delete a stretch
        if (!input.empty()) {
            const size_t at = Below(input.size());
            input.erase(at, 1 + Below(std::min<size_t>(input.size() - at, 64)));
        }
        break;
    case 4: // cut short anywhere
        input.resize(Below(input.size() + 1));
        break;
    default: { // splice: the start of this input, the end of another
        const std::string& other = AnyBase();
        input = input.substr(0, Below(input.size() + 1)) + other.substr(Below(other.size() + 1));
        break;
    }
    }
}
