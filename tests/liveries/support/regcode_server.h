// The loopback download server serving a generated livery tree's AIG
// registration codes (AIG-regcodes.zip), for the livery benchmarks.
// Header-only: the benchmark programs build from single sources.
#pragma once

#include "liveries/support/livery_tree.h"
#include "support/download_server.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <memory>

namespace test {

// Serves the tree's codes and 2,000 don't-use titles below folders' root.
inline std::unique_ptr<DownloadServer> gf_serveGeneratedRegcodes(const TestFolders& folders,
                                                                 const LiveryTreeOptions& options) {
    auto server = std::make_unique<DownloadServer>(folders.root() / "server");
    server->put("AIG-regcodes.zip", zipBytes({{"AIG-regcodes.xml", gf_generatedAigRegcodesXml(options, 2000)}}));
    return server;
}

} // namespace test
