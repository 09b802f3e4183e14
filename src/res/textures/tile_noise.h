// Tileable value noise for the texture generators: a hash of lattice points
// wrapped to a period, smoothly interpolated, so a tile repeats seamlessly.
#pragma once

#include <cmath>
#include <cstdint>

// 0..1 for a lattice point, wrapped to period.
inline double TileLattice(int x, int y, int period, unsigned seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smooth noise with `cells` lattice cells across a tile of `size` pixels.
inline double TileNoise(double x, double y, int cells, unsigned seed, int size)
{
    const double fx = x * cells / size, fy = y * cells / size;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = TileLattice(ix, iy, cells, seed), b = TileLattice(ix + 1, iy, cells, seed);
    const double c = TileLattice(ix, iy + 1, cells, seed), d = TileLattice(ix + 1, iy + 1, cells, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
