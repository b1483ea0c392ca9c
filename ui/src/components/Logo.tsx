import { useId, type ComponentProps } from 'react'

const BOLT = 'M30 0 6 26h15l-5 20 26-28H27l6-18z'

export interface LogoProps extends Omit<ComponentProps<'svg'>, 'width' | 'height'> {
  size?: number
}

export function Logo({ size = 32, ...rest }: LogoProps) {
  // Several logos may share a page, so each needs its own mask id.
  const mask = `logo-mask-${useId().replace(/:/g, '')}`
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      width={size}
      height={(size * 46) / 48}
      viewBox="0 0 48 46"
      role="img"
      aria-label="Velmoria"
      {...rest}
    >
      <defs>
        <mask id={mask}>
          <path d={BOLT} fill="#fff" />
        </mask>
      </defs>
      <path d={BOLT} fill="#863bff" />
      <g mask={`url(#${mask})`} fill="#ede6ff">
        <ellipse cx="20" cy="13" rx="11" ry="2.6" transform="rotate(-48 20 13)" fillOpacity="0.55" />
        <ellipse cx="27" cy="22" rx="13" ry="2.2" transform="rotate(-48 27 22)" fillOpacity="0.35" />
        <ellipse cx="24" cy="33" rx="10" ry="2" transform="rotate(-48 24 33)" fillOpacity="0.45" />
        <ellipse cx="33" cy="19" rx="6" ry="1.5" transform="rotate(-48 33 19)" fillOpacity="0.6" />
      </g>
    </svg>
  )
}
