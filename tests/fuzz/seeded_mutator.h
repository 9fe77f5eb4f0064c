// What every fuzzer's mutator shares: its seeds, earlier inputs kept as
// bases for later ones, the random source, and the changes to bytes that
// know nothing of the format.
#pragma once

#include "campaign.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class SeededMutator : public InputMutator {
public:
    // `fallback` is the one seed when none is given; a kept base is at most
    // `largestBase` bytes, an input at most `largestInput` (a longer one is
    // replaced by a seed).
    SeededMutator(std::vector<std::string> seeds, uint64_t seed, std::string fallback, size_t largestBase,
                  size_t largestInput);

    // A seed or an earlier input, changed in one to four ways.
    std::string Next() override;
    void Keep(const std::string& input) override;

    // Changes `input` in one to four ways, drawn from a random source seeded
    // anew with `seed`: for an engine that picks the input and the seed
    // (libFuzzer's custom mutator).
    void Mutate(std::string& input, uint64_t seed);

protected:
    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(m_random() % bound); }
    const std::string& AnySeed() { return m_seeds[Below(m_seeds.size())]; }
    const std::string& AnyBase() { return m_kept.empty() || Below(2) == 0 ? AnySeed() : m_kept[Below(m_kept.size())]; }
    void Reseed(uint64_t seed) { m_random.seed(seed); }

    // One change of the format's own kinds, or of ChangeBytes's.
    virtual void MutateOnce(std::string& input) = 0;

    // Changes `kind` 0 to kByteChanges - 1: a bit flipped, a byte set (to
    // one of `telling` or to any value), 1 to `maxInserted` bytes inserted, a
    // stretch deleted, the input cut short, or its start spliced to the end
    // of another base.
    static constexpr size_t kByteChanges = 6;
    void ChangeBytes(size_t kind, std::string& input, const std::string& telling, size_t maxInserted);

private:
    void ChangeSeveralTimes(std::string& input);

    std::vector<std::string> m_seeds;
    std::vector<std::string> m_kept;
    std::mt19937_64 m_random;
    size_t m_largestBase;
    size_t m_largestInput;
};
