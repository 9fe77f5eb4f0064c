#include "cli/json_document.h"

void WriteJson(ConsoleWriter& out, const Json& document)
{
    out.WriteUtf8(JsonDocumentText(document));
}
