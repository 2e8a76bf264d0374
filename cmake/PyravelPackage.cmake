# `cpack` in the build folder makes a Debian package of what `cmake --install` installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pyravel)
set(CPACK_PACKAGE_VENDOR "Vorn Games")
set(CPACK_PACKAGE_CONTACT "Pyravel developers <pyravel@vorn-games.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lane-defence game: four elements guard four pathways against monsters")
set(CPACK_PACKAGE_DESCRIPTION "Ice, nature, fire and stone each guard a pathway against waves of monsters.
Fire the elements, cast spells, buy upgrades in the shop, and battle a second
player over the network.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pyravel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.vorn-games.example/pyravel/)
# The libraries the programs link come from dpkg-shlibdeps, added to what the game opens itself: the
# dialogs' font. Links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
include(CPack)
