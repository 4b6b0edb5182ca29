#pragma once
// The renderer's shaders, GLSL ES 3.00.

namespace platform::gles::shaders {

// Meshes, particles and caption cells: one instanced program. Soft wrapped key light, a cool sky /
// warm ground ambient, an optional rim, the ball's blob shadow on upward faces, distance fog. Light, rim
// and fog are worked out per vertex (faces are flat, the sphere fine enough that it does not show): a
// phone's browser may draw in software, and what each pixel costs decides its frame rate.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;      // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec2 uFog;           // start, end
out vec3 vWorld;
out vec3 vLit;               // what the (bevel-darkened) colour is multiplied by ...
out vec3 vAdd;               // ... and what is added to it
out float vFog;
out float vUp;               // the world normal's height, for the shadow
flat out float vAlpha;
flat out float vBevel;
out vec3 vLocal;
flat out vec3 vScale;
flat out vec3 vAcross;       // 0 on the two axes a face's edges run along, far on its own
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vLocal = aPosition;
    vScale = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vAcross = step(0.5, abs(aNormal)) * 1e4;
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vUp = n.y;
    vec3 base = iColor.rgb;
    if (iParams.x < 0.5) {
        // Wrapped diffuse: faces turned from the light stay readable, never black.
        float diffuse = clamp((dot(n, uLightDir) + 0.35) / 1.35, 0.0, 1.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 toEye = normalize(uCameraPos - world.xyz);
        float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * iParams.y;
        float glow = iParams.w;
        vLit = base * mix(ambient + uLightColor * diffuse * 0.55, vec3(1.08), glow);
        vAdd = rim * (1.0 - glow) * vec3(1.0, 0.96, 0.9);
    } else {
        vLit = base;
        vAdd = vec3(0.0);
    }
    vFog = smoothstep(uFog.x, uFog.y, length(world.xyz - uCameraPos));
    vAlpha = iColor.a;
    vBevel = iParams.z;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vLit;
in vec3 vAdd;
in float vFog;
in float vUp;
flat in float vAlpha;
flat in float vBevel;
in vec3 vLocal;
flat in vec3 vScale;
flat in vec3 vAcross;
uniform vec3 uFogColor;
uniform vec4 uShadow;        // centre, radius (0: none)
uniform float uShadowStrength;
out vec4 fragColor;
void main() {
    float shade = 1.0;
    if (vBevel > 0.0) {
        // Bevelled block edges, a fixed width in world units whatever the block's size: the cells and
        // tile seams read up close and melt away with distance.
        vec3 toEdge = (0.5 - abs(vLocal)) * vScale + vAcross;
        float along = min(toEdge.x, min(toEdge.y, toEdge.z));
        shade = 1.0 - 0.22 * (1.0 - smoothstep(vBevel * 0.55, vBevel, along));
    }
    vec3 color = vLit * shade + vAdd;
    if (uShadow.w > 0.0 && vUp > 0.5 && vWorld.y < uShadow.y + 0.05) {
        float d = length(vWorld.xz - uShadow.xz);
        float height = max(uShadow.y - vWorld.y, 0.0);
        float radius = uShadow.w * (1.0 + height * 0.25);
        float fade = uShadowStrength / (1.0 + height * 0.6);
        color *= 1.0 - fade * (1.0 - smoothstep(radius * 0.35, radius, d));
    }
    fragColor = vec4(mix(color, uFogColor, vFog), vAlpha);
}
)";

// Trails: ribbons added onto what is behind them, brightest along their middle and where they start,
// thinned by the fog like everything else.
inline constexpr const char* kTrailVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aFade;  // along: 1 where it starts, 0 at the tail; across: -1 to 1
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec2 uFog;
out vec2 vFade;
out float vFog;
void main() {
    vFade = aFade;
    vFog = smoothstep(uFog.x, uFog.y, length(aPosition - uCameraPos));
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kTrailFragment = R"(#version 300 es
precision mediump float;
in vec2 vFade;
in float vFog;
uniform vec3 uColor;
out vec4 fragColor;
void main() {
    float edge = 1.0 - vFade.y * vFade.y;
    fragColor = vec4(uColor * (vFade.x * edge * (1.0 - vFog)), 0.0);
}
)";

// The sky: a full-screen triangle shaded by the height of each pixel's view ray, matching the fog at
// the horizon, with a soft glow where the key light comes from. Points on the far plane are an affine
// function of the screen position, so the ray is found per vertex and only normalised per pixel.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;  // towards the light
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    // The camera looks down the track, so only the first few degrees above the horizon show: the whole
    // gradient lies in them, with a bright band just over the horizon.
    vec3 color = mix(uHorizon, uTop, smoothstep(0.0, 0.15, dir.y));
    color += uHorizon * 0.18 * (1.0 - smoothstep(0.0, 0.03, abs(dir.y)));
    float sun = clamp(dot(dir, uSunDir), 0.0, 1.0);
    sun *= sun;
    sun *= sun;
    sun *= sun;
    color += vec3(1.0, 0.92, 0.75) * (sun * sun * sun * 0.25);
    fragColor = vec4(color, 1.0);
}
)";

// A picture of the scene kept from an earlier frame, copied pixel for pixel (alpha of uColor below 0),
// or one flat colour (laying a veil over that picture once, blended).
inline constexpr const char* kStillVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kStillFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uStill;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = uColor.a < 0.0 ? texelFetch(uStill, ivec2(gl_FragCoord.xy), 0) : uColor;
}
)";

}  // namespace platform::gles::shaders
