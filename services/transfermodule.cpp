#include "transfermodule.h"

#include "platform/module.h"

namespace {

// Kept for the rest of the run once in: a transfer's objects may outlive any moment it could be
// unloaded at.
pl::Module& module()
{
    static pl::Module m(QStringLiteral("pelmortransfer"));
    return m;
}

} // namespace

QString transferModulePath()
{
    return module().path();
}

TransferModule* transferModule()
{
    return module().load<TransferModule>(QStringLiteral("The transfer module does not offer the transfers."));
}

QString transferModuleLoadError()
{
    return module().error();
}

void setTransferModulePathForTesting(const QString& path)
{
    module().setPathForTesting(path);
}
