// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/LoadedVoxCodecs.h"

#include "platform/AppError.h"

#include <QDir>

QString VoxCodecsModulePath(const QString &programDir) {
    return QDir::cleanPath(programDir + QStringLiteral("/../lib/sentrel/modules/sentrel-vox-codecs.so"));
}

LoadedVoxCodecs::LoadedVoxCodecs(QString modulePath) {
    m_library.setFileName(modulePath);
}

// The codecs go before the module that holds their code; the module stays loaded until
// the process ends (objects it made may still be on their way out).
LoadedVoxCodecs::~LoadedVoxCodecs() {
    m_codecs.reset();
}

VoxCodecs &LoadedVoxCodecs::codecs() {
    if (m_codecs)
        return *m_codecs;
    if (!m_library.load())
        throw AppError(QStringLiteral("the codec module cannot be loaded: %1").arg(m_library.errorString()));
    using Make = VoxCodecs *(*)();
    const auto make = reinterpret_cast<Make>(m_library.resolve("sentrel_vox_codecs_new"));
    if (!make)
        throw AppError(QStringLiteral("%1: not the codec module of this program").arg(m_library.fileName()));
    m_codecs.reset(make());
    return *m_codecs;
}

std::optional<WaveFormat> LoadedVoxCodecs::formatFromText(const QString &text, QString *why) {
    return codecs().formatFromText(text, why);
}

QStringList LoadedVoxCodecs::formatList() {
    return codecs().formatList();
}

std::unique_ptr<StreamEncoder> LoadedVoxCodecs::encoder(const WaveFormat &format) {
    return codecs().encoder(format);
}

std::unique_ptr<VoxInput> LoadedVoxCodecs::openInput(const QString &path, const PcmFormat &out) {
    return codecs().openInput(path, out);
}
