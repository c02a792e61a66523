/*
 * Rethrows a stored exception to read its text; a null pointer skips the rethrow and gives
 * "Unknown error".
 */
#include "vorlen_client/framework/failure_text.h"

namespace vorlen {

QString failureText(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace vorlen
