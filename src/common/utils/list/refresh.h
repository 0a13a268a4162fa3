#pragma once
// Why a paged list loads: its first load (or a change reported by its owner), a
// pull-down refresh, or a further page.

enum class Refresh { first, pull, down };
