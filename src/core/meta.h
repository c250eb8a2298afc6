// The meta block of the program's own XML data files (airport stand files,
// LiveriesScanned.xml): who wrote the file, with which version, when, under
// which rights notice and for which simulator. Also the XML text pieces the
// program's XML code shares.
//
// Threads: the writers run on the main loop, the start-up thread and scan
// workers; the check keeps what it reads in locals, so checks on different
// threads never meet. The entry objects' values are fixed or empty.
#pragma once

#include "core/parameter.h"

#include <pugixml.hpp>

#include <string>

// Attribute names of every info and parameter element.
extern const std::string g_xmlName;  // "name"
extern const std::string g_xmlValue; // "value"
// XPath pieces: "/", "[", "@", "=", "'" and "]".
extern const std::string g_xpathSlash, g_xpathOpen, g_xpathAt, g_xpathEquals, g_xpathQuote, g_xpathClose;

// The rights notice of the maker, written into the "copyright" entry and
// shown in the window's header.
extern const std::string g_copyrightLine;

// The five meta entries, named after the entry; only the copyright entry
// has a value of its own.
extern StringParameter g_metaAuthor;    // "author"
extern StringParameter g_metaVersion;   // "version"
extern StringParameter g_metaDate;      // "date"
extern StringParameter g_metaCopyright; // "copyright"
extern StringParameter g_metaMsfs;      // "MSFS"

// Appends "meta" with its five info entries (author, version, date,
// copyright, MSFS) to a document or element. False when something could not
// be added; the entries after a failed one are not attempted.
bool gf_appendMeta(pugi::xml_node node);
// True when the top-level meta holds author, date and version entries (read
// in that order, stopping at the first missing one); otherwise logs
// "meta data incorrect?" as an error line and answers false.
bool gf_checkMeta(const pugi::xml_document& document);
