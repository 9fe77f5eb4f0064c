// The "signature" object of a --json report on a list that nobody signed.
#pragma once

#include <nlohmann/json.hpp>

inline nlohmann::json UnsignedSignatureJson()
{
    return {{"status", "unsigned"}, {"format", nullptr}, {"signer", nullptr},
            {"fingerprint", nullptr}, {"created", nullptr}, {"file", nullptr}};
}
