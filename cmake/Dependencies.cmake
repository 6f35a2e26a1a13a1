# Third-party libraries, each as one imported target the subsystems link.
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Cups REQUIRED)

find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h)
find_library(FIREBIRD_LIBRARY fbclient)
if(FIREBIRD_INCLUDE_DIR AND FIREBIRD_LIBRARY)
  add_library(Firebird::fbclient UNKNOWN IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES
    IMPORTED_LOCATION ${FIREBIRD_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})
endif()

# Zip archives of competitions (backup, upload files, tournament archives).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

# Compressed answers and static files.
find_package(ZLIB REQUIRED)

# HTML parsing of the rich texts organisers write, to clean them.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)

# HTTPS requests to the online service.
find_package(CURL REQUIRED)

# PDF documents the station prints (certificates, result sheets, team cards): cairo draws,
# pango lays out the text with the system's fonts.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo-pdf)

# QR codes of team cards and receipts.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# Catch photos: turned upright, stripped of metadata and scaled by an image library.
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
