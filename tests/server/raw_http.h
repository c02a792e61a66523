#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vorlen::test {

// One exchange over a plain socket, for requests an HTTP library would not send as they are (no or
// a foreign Host, a body that stops early). Sends the bytes and reads until the server closes the
// connection, so the request should say "Connection: close". With endInput the sending side is
// closed after the bytes, as by a client that died mid-request: the server then sees the end of
// the body, gives up and closes without an answer, and the return means it has finished.
struct RawReply
{
    int status = 0; // 0 when no answer came
    nlohmann::json body;
};
RawReply rawExchange(int port, const std::string& bytes, bool endInput = false);

} // namespace vorlen::test
