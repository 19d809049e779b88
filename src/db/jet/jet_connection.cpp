#include "db/backend.h"

namespace mat::detail {

std::shared_ptr<BackendConnection> openJet(const QString& path, long) {
  throwClientError(errProviderNotAvailable,
                   QStringLiteral("Access (Jet) files cannot be read on this system: %1").arg(path));
}

}  // namespace mat::detail
