#pragma once
// Writing the demo master data into a business database through the client layer.
#include <QList>

#include "demo_data.h"

namespace mat {
class Connection;
}

namespace mat::demo {

// Inserts the suppliers and materials in batches inside one transaction per table.
// Throws RunError on a database error.
void insertSuppliers(Connection& cnn, const QList<Supplier>& list);
void insertMaterials(Connection& cnn, const QList<Material>& list);

// Inserts the companies, staff, accounts, customers, banks and pay items, one
// transaction per table.
void insertBusinessMasters(Connection& cnn, const BusinessMasters& masters);

}  // namespace mat::demo
