import type { ComponentProps, ComponentType } from "react";
import { type Screens, screens } from "./screens";

/** Places one of the lazily loaded screens. */
export function Screen<Name extends keyof Screens>({ name, ...props }: { name: Name } & ComponentProps<Screens[Name]>) {
  const Content = screens[name] as ComponentType<object>;
  return <Content {...props} />;
}
