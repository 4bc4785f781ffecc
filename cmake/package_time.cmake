# Every entry of the package carries this time (2000-01-01 00:00 UTC), not
# the time its file was built, so that the same trees give the same bytes.
set(ENV{SOURCE_DATE_EPOCH} 946684800)
# A zip entry's time is in local time: the same for every machine.
set(ENV{TZ} UTC)
