#include "db/backend.h"

namespace mat::detail {

std::shared_ptr<BackendConnection> openOdbc(const QString&, const QString& provider,
                                            const QString&, const QString&, long) {
  throwClientError(errProviderNotAvailable,
                   QStringLiteral("Provider not available on this system: %1").arg(provider));
}

}  // namespace mat::detail
