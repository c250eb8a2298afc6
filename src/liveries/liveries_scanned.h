// output/LiveriesScanned.xml: the scanned-livery store on disk. A rescan
// writes it; a start without a rescan reads it back instead of scanning.
#pragma once

// Writes g_liveries (nothing when it is empty) and logs the count.
void lf_writeLiveriesScanned();
// Replaces g_liveries by the file's content. Throws orv::UserErrorException
// 51 (file not loadable), 52 (no <liveries> element) or 533 (no liveries).
void lf_readLiveriesScanned();
