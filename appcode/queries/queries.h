#pragma once
// The query classes: SettingQueries, UserQueries, SongQueries, PlaylistQueries.
#include "appcode/queries/backup_restore.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/setting.h"
#include "appcode/queries/song.h"
#include "appcode/queries/user.h"
