// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sentrel-vox's codecs from the module beside the program (lib/sentrel/modules/sentrel-vox-codecs.so
// under the installation's prefix), loaded the first time a run asks for them: a run on a
// WAV file in the recording's layout, --help and --version never load FFmpeg. A module
// that is missing or cannot be loaded fails the run that needs it with AppError naming it.
#include "vox/VoxCodecs.h"

#include <QLibrary>

// The module's path for a program in `programDir`: ../lib/sentrel/modules/ beside its bin folder,
// in the build tree and installed alike.
QString VoxCodecsModulePath(const QString &programDir);

class LoadedVoxCodecs final : public VoxCodecs {
public:
    explicit LoadedVoxCodecs(QString modulePath);
    ~LoadedVoxCodecs() override;

    // True once the module has been loaded.
    bool loaded() const { return m_codecs != nullptr; }

    std::optional<WaveFormat> formatFromText(const QString &text, QString *why) override;
    QStringList formatList() override;
    std::unique_ptr<StreamEncoder> encoder(const WaveFormat &format) override;
    std::unique_ptr<VoxInput> openInput(const QString &path, const PcmFormat &out) override;

private:
    VoxCodecs &codecs();

    QLibrary m_library;
    std::unique_ptr<VoxCodecs> m_codecs;
};
