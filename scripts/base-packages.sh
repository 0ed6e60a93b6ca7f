# shellcheck shell=bash
# Sourced: base_packages prints the Debian packages of the bundle's base set
# (the libraries it takes from the system), as the README's Install section
# names them in its `apt-get install --no-install-recommends` line: the one
# list that the stock-system tests install and the package depends on.
base_packages() {
    local readme=$1/README.md
    sed -n '/^## Install/,/^## [^I]/p' "$readme" |
        grep -m1 -E '^ +sudo apt-get install --no-install-recommends ' |
        sed -E 's/.*--no-install-recommends +//'
}
