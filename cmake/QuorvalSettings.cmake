# Quorval's compiled-in settings: every address, key and host the app
# carries is a cache variable here, so tests and the local run can point
# them at loopback. The values land in a generated header that only
# app/api/build_settings.cpp includes; code reads them via BuildSettings.
#
# QUORVAL_DEV_SEAMS (OFF in every build type unless asked for by name:
# scripts/run, the test command and the tools that drive the app ask; the
# test build, QUORVAL_FAST_TEST_BUILD, asks by its own name): development
# and test builds get a run-time override of these settings
# (BuildSettings::overrideForTesting), the launch options that point the
# app at another backend, CA, key and card processor, and may trust an
# extra CA (QUORVAL_EXTRA_CA_FILE). Any other build is one that could ship:
# the override and the options do not exist there and only the system's
# certificate store is trusted.

if(QUORVAL_FAST_TEST_BUILD)
    set(_quorval_seams_default ON)
else()
    set(_quorval_seams_default OFF)
endif()
option(QUORVAL_DEV_SEAMS "Development/test seams: settings override, launch options and extra trusted CA"
       ${_quorval_seams_default})

# The endpoint fixed at build time; when not empty it replaces discovery.
set(QUORVAL_BUILD_ENDPOINT "" CACHE STRING "Build-time API endpoint (HTTPS); empty: discovery")
# The service's default API endpoint, used by the early-launch bypass.
set(QUORVAL_DEFAULT_ENDPOINT "https://api.quorval.example/v1" CACHE STRING "Default API endpoint (HTTPS, ends in /v1)")
# An endpoint's host: prefix + the seed's label + suffix.
set(QUORVAL_API_HOST_PREFIX "api-" CACHE STRING "API host prefix before a seed's label")
set(QUORVAL_API_HOST_SUFFIX ".quorval.example" CACHE STRING "API host suffix after a seed's label")
# Sent as "X-Room-Id": 44 characters of base64 (32 bytes); empty sends none.
set(QUORVAL_ROOM_ID "" CACHE STRING "Room identifier (base64 of 32 bytes)")
# Keys an endpoint may present: "keyId=publicKey" entries separated by ";".
set(QUORVAL_TRUSTED_KEYS "" CACHE STRING "Trusted endpoint keys, keyId=key;...")
# Three fallback seeds (base64 of a host label), most preferred first, ";"-separated.
set(QUORVAL_FALLBACK_SEEDS "ZWRnZS0x;ZWRnZS0y;ZWRnZS0z" CACHE STRING "Fallback seeds, ;-separated")
# Discovery sources.
set(QUORVAL_CDN_TRACE_URL "https://cdn.quorval.example/cdn-cgi/trace" CACHE STRING "CDN trace URL")
set(QUORVAL_SHORTENER_URL "https://short.quorval.example/quorval-seeds" CACHE STRING "Shortener link to the seed file")
set(QUORVAL_SHORTENER_NAME "Short link" CACHE STRING "Shortener display name in log texts")
set(QUORVAL_DNS_PUBLIC_HOST "example.com" CACHE STRING "Public host name for the DNS fallback")
set(QUORVAL_RAW_FILE_HOST "raw.quorval.example" CACHE STRING "Code host's raw-file host")
set(QUORVAL_MIRROR_HOST "mirror.quorval.example" CACHE STRING "CDN mirror host of the code host")
# Five proxy mirrors: "Display name=https://base" entries separated by ";".
set(QUORVAL_PROXY_MIRRORS "" CACHE STRING "Proxy mirrors of the code host, Name=url;...")
set(QUORVAL_CODE_HOST_ORG "quorval" CACHE STRING "The maker's account on the code host")
set(QUORVAL_BYPASS_LAUNCH_THRESHOLD "20" CACHE STRING "Launches that use the early-launch bypass")
# Shown and linked by the app.
set(QUORVAL_SUPPORT_ADDRESS "support@quorval.example" CACHE STRING "Support e-mail address")
set(QUORVAL_ZONE_DOMAIN "zones.quorval.example" CACHE STRING "Domain under which zones have host names")
set(QUORVAL_PRODUCT_WEB_ADDRESS "https://www.quorval.example" CACHE STRING "Product web address (https, no path)")
# The card processor's API origin (HTTPS, no path): its documented host.
set(QUORVAL_CARD_PROCESSOR_ORIGIN "https://api.stripe.com" CACHE STRING "Card processor origin (https, no path)")
# Development and test builds only: a PEM file of one more CA to trust.
set(QUORVAL_EXTRA_CA_FILE "" CACHE FILEPATH "Extra trusted CA (PEM), development/test builds only")

if(QUORVAL_EXTRA_CA_FILE AND NOT QUORVAL_DEV_SEAMS)
    message(FATAL_ERROR "QUORVAL_EXTRA_CA_FILE is for development and test builds; "
                        "a build without QUORVAL_DEV_SEAMS trusts only the system store")
endif()
if(NOT QUORVAL_BYPASS_LAUNCH_THRESHOLD MATCHES "^[0-9]+$")
    message(FATAL_ERROR "QUORVAL_BYPASS_LAUNCH_THRESHOLD must be a whole number")
endif()

# C++ string literals of the values.
foreach(_name BUILD_ENDPOINT DEFAULT_ENDPOINT API_HOST_PREFIX API_HOST_SUFFIX ROOM_ID TRUSTED_KEYS FALLBACK_SEEDS
              CDN_TRACE_URL SHORTENER_URL SHORTENER_NAME DNS_PUBLIC_HOST RAW_FILE_HOST MIRROR_HOST PROXY_MIRRORS
              CODE_HOST_ORG SUPPORT_ADDRESS ZONE_DOMAIN PRODUCT_WEB_ADDRESS CARD_PROCESSOR_ORIGIN EXTRA_CA_FILE)
    set(_value "${QUORVAL_${_name}}")
    string(REPLACE "\\" "\\\\" _value "${_value}")
    string(REPLACE "\"" "\\\"" _value "${_value}")
    set(QUORVAL_${_name}_LITERAL "\"${_value}\"")
endforeach()

set(QUORVAL_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/../app/api/build_settings.h.in"
               "${QUORVAL_GENERATED_DIR}/api/build_settings_values.h" @ONLY)
