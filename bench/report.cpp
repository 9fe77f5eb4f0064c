#include "report.h"

#include <cstdarg>
#include <cstdio>
#include <exception>

namespace {

std::string FormatList(const char* format, va_list arguments)
{
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

} // namespace

void Line(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatList(format, arguments);
    va_end(arguments);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatList(format, arguments);
    va_end(arguments);
    return text;
}

void Report::Run(const std::string& name, const std::function<void()>& part)
{
    try {
        part();
    } catch (const std::exception& error) {
        Failed(name, error.what());
    }
}

void Report::Failed(const std::string& name, const std::string& why)
{
    // A program's output ends its line, without the line break it ends with.
    const size_t end = why.find_last_not_of(" \r\n");
    Line("%s: failed: %s", name.c_str(), why.substr(0, end == std::string::npos ? 0 : end + 1).c_str());
    m_failed.push_back(name);
}

void Report::Target(const std::string& line)
{
    m_targets.push_back(line);
}

void Report::Closing(const std::string& line)
{
    m_closing.push_back(line);
}

int Report::Finish() const
{
    for (const std::string& line : m_targets)
        Line("%s", line.c_str());
    for (const std::string& line : m_closing)
        Line("%s", line.c_str());
    if (m_failed.empty())
        return 0;
    std::string names;
    for (const std::string& name : m_failed)
        names += (names.empty() ? "" : ", ") + name;
    Line("failed: %zu (%s); their lines above say why", m_failed.size(), names.c_str());
    return 1;
}
